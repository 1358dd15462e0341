// The table-kind contract run against MEMORY tables.
#include "tests/engine/storage/memory/memory_kind_fixture.h"
#include "tests/engine/storage/table/table_kind_contract.h"

namespace vsx::contract {
namespace {

using MemoryKinds = ::testing::Types<memorytest::MemoryTableKind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, TableKindContract, MemoryKinds);

}  // namespace
}  // namespace vsx::contract
