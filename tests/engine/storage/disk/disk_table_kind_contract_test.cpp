// The table-kind contract run against tables of a database file, opened
// single-user and multi-user.
#include "tests/engine/storage/disk/disk_table_kind.h"
#include "tests/engine/storage/table/table_kind_contract.h"

namespace vsx::contract {
namespace {

using DiskKinds = ::testing::Types<disktable::DiskTableKind<false>, disktable::DiskTableKind<true>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Disk, TableKindContract, DiskKinds);

}  // namespace
}  // namespace vsx::contract
