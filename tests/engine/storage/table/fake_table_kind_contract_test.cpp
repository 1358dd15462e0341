// The table-kind contract run against the fake kind of these tests.
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/engine/storage/table/table_kind_contract.h"

namespace vsx::contract {
namespace {

using FakeKinds = ::testing::Types<fakes::FakeTableKind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, TableKindContract, FakeKinds);

}  // namespace
}  // namespace vsx::contract
