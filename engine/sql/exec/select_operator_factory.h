// engine/sql/exec/select_operator_factory.h
// The grouping and set-operation operators of a SELECT, made through a
// factory that their own code installs at engine start-up (they are built
// apart from the statement code, which only parses and wires them).
//
//  * MakeGroupBy(Source, GroupFields, Items): the grouping operator over
//    Source with the GROUP BY columns and the select list (the items keep
//    what the operator does not take over).
//  * MakeSetOperation(Left, Right, Kind, OuterOp, OuterCursor,
//    Corresponding, Distinct, Columns): UNION (0), INTERSECT (1) or EXCEPT
//    (2) of two operator trees; Columns are the CORRESPONDING BY columns or
//    null.
// Without an installed factory a GROUP BY (or an aggregate) raises 30530
// "Grouping is not available" and a set operation 30531 "Set operations are
// not available".
// Threads: installed before any statement runs; read without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/sql/exec/field_link.h"

namespace vsx {

class TVSXAO;
class TVSXAOBase;
class TVSXCursor;

enum TVSXSetOperationKind : std::uint8_t { sokUnion = 0, sokIntersect = 1, sokExcept = 2 };

class TVSXSelectOperatorFactory {
 public:
  virtual std::unique_ptr<TVSXAOBase> MakeGroupBy(std::unique_ptr<TVSXAOBase> source, TVSXFields& groupFields,
                                                  std::span<TVSXSelectListItem> items) = 0;
  virtual std::unique_ptr<TVSXAOBase> MakeSetOperation(std::unique_ptr<TVSXAOBase> left,
                                                       std::unique_ptr<TVSXAOBase> right, std::uint8_t kind,
                                                       TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                       bool corresponding, bool distinct,
                                                       const TVSXFields* columns) = 0;

 protected:
  ~TVSXSelectOperatorFactory() = default;
};

// Null removes it.
void InstallSelectOperatorFactory(TVSXSelectOperatorFactory* factory) noexcept;
TVSXSelectOperatorFactory* InstalledSelectOperatorFactory() noexcept;

// The installed factory's operators; the errors above without one.
std::unique_ptr<TVSXAOBase> MakeGroupByOperator(std::unique_ptr<TVSXAOBase> source, TVSXFields& groupFields,
                                                std::span<TVSXSelectListItem> items);
std::unique_ptr<TVSXAOBase> MakeSetOperationOperator(std::unique_ptr<TVSXAOBase> left,
                                                     std::unique_ptr<TVSXAOBase> right, std::uint8_t kind,
                                                     TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                     bool corresponding, bool distinct, const TVSXFields* columns);

}  // namespace vsx
