// engine/storage/file/table_locks_rules.h
// The seven table-lock types and the two rules between them.
//
//   type  role                                     type  role
//   0     table open, shared                       4     writing (commit, write outside a
//   1     reading                                        transaction)
//   2     editing outside a transaction            5     marker of a record lock
//   3     editing or writing inside a transaction  6     table open, exclusive
//
// Compatibility (held row, requested column): whether a lock of the requested
// type can be granted while another session holds the held type.
//
//   held\req  0 1 2 3 4 5 6
//     0       1 1 1 1 1 1 0
//     1       1 1 1 1 0 1 0
//     2       1 1 1 0 1 1 0
//     3       1 1 0 0 0 1 0
//     4       1 0 1 0 0 1 0
//     5       1 1 1 1 1 1 0
//     6       0 0 0 0 0 0 0
//
// Covering: A covers C when every type d in 0..5 compatible with A (row A) is
// compatible with C too (row C); a session holding A on a table needs no byte
// for C on the same table. The relation is reflexive; 6 covers every type.
// Threads: constant tables only.
#pragma once

#include <cstdint>

namespace vsx {

using TVSXTableLockType = std::uint8_t;

inline constexpr TVSXTableLockType kTableLockOpen = 0;
inline constexpr TVSXTableLockType kTableLockRead = 1;
inline constexpr TVSXTableLockType kTableLockEdit = 2;
inline constexpr TVSXTableLockType kTableLockTransaction = 3;
inline constexpr TVSXTableLockType kTableLockWrite = 4;
inline constexpr TVSXTableLockType kTableLockRecord = 5;
inline constexpr TVSXTableLockType kTableLockExclusive = 6;
inline constexpr int kTableLockTypeCount = 7;

// False for a type outside 0..6.
bool TableLocksCompatible(TVSXTableLockType held, TVSXTableLockType requested) noexcept;
bool TableLockCovers(TVSXTableLockType covering, TVSXTableLockType covered) noexcept;

}  // namespace vsx
