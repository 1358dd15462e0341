#include "engine/storage/file/header_blocks.h"

#include <bit>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrSignature = 10470;

using codec::LoadFieldLE;
using codec::StoreFieldLE;

}  // namespace

TVSXHeaderBlockA::TVSXHeaderBlockA() {
  for (std::size_t i = 0; i < block_a::kSignatureSize; ++i)
    m_bytes[block_a::kSignature + i] = static_cast<std::byte>(kDatabaseSignature[i]);
  StoreFieldLE<std::int16_t, block_a::kOwnSize>(m_bytes, static_cast<std::int16_t>(kBlockASize));
  StoreFieldLE<std::uint64_t, block_a::kVersion>(m_bytes, std::bit_cast<std::uint64_t>(kDatabaseVersion));
  StoreFieldLE<std::uint16_t, block_a::kPageSize>(m_bytes, 4096);
  StoreFieldLE<std::uint16_t, block_a::kPagesPerExtent>(m_bytes, 8);
  StoreFieldLE<std::int32_t, block_a::kPageCount>(m_bytes, 0);
  StoreFieldLE<std::int32_t, block_a::kLastUsedPage>(m_bytes, -1);
  StoreFieldLE<std::int32_t, block_a::kCommitCounter>(m_bytes, 0);
  m_bytes[block_a::kState] = std::byte{kStateConsistent};
  m_bytes[block_a::kEncrypted] = std::byte{0};
}

TVSXHeaderBlockA TVSXHeaderBlockA::NewFile(std::uint16_t pageSize, std::uint16_t pagesPerExtent,
                                           bool encrypted) {
  TVSXHeaderBlockA block;
  block.SetPageSize(pageSize);
  block.SetPagesPerExtent(pagesPerExtent);
  block.SetEncrypted(encrypted);
  return block;
}

std::string TVSXHeaderBlockA::Signature() const {
  std::string text(block_a::kSignatureSize, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(m_bytes[block_a::kSignature + i]);
  return text;
}

std::int16_t TVSXHeaderBlockA::OwnSize() const noexcept {
  return LoadFieldLE<std::int16_t, block_a::kOwnSize>(m_bytes);
}
double TVSXHeaderBlockA::Version() const noexcept {
  return std::bit_cast<double>(LoadFieldLE<std::uint64_t, block_a::kVersion>(m_bytes));
}
std::uint16_t TVSXHeaderBlockA::PageSize() const noexcept {
  return LoadFieldLE<std::uint16_t, block_a::kPageSize>(m_bytes);
}
std::uint16_t TVSXHeaderBlockA::PagesPerExtent() const noexcept {
  return LoadFieldLE<std::uint16_t, block_a::kPagesPerExtent>(m_bytes);
}
std::int32_t TVSXHeaderBlockA::PageCount() const noexcept {
  return LoadFieldLE<std::int32_t, block_a::kPageCount>(m_bytes);
}
std::int32_t TVSXHeaderBlockA::LastUsedPage() const noexcept {
  return LoadFieldLE<std::int32_t, block_a::kLastUsedPage>(m_bytes);
}
std::int32_t TVSXHeaderBlockA::CommitCounter() const noexcept {
  return LoadFieldLE<std::int32_t, block_a::kCommitCounter>(m_bytes);
}
std::uint8_t TVSXHeaderBlockA::State() const noexcept {
  return static_cast<std::uint8_t>(m_bytes[block_a::kState]);
}
bool TVSXHeaderBlockA::IsEncrypted() const noexcept {
  return m_bytes[block_a::kEncrypted] != std::byte{0};
}

void TVSXHeaderBlockA::SetPageSize(std::uint16_t value) noexcept {
  StoreFieldLE<std::uint16_t, block_a::kPageSize>(m_bytes, value);
}
void TVSXHeaderBlockA::SetPagesPerExtent(std::uint16_t value) noexcept {
  StoreFieldLE<std::uint16_t, block_a::kPagesPerExtent>(m_bytes, value);
}
void TVSXHeaderBlockA::SetPageCount(std::int32_t value) noexcept {
  StoreFieldLE<std::int32_t, block_a::kPageCount>(m_bytes, value);
}
void TVSXHeaderBlockA::SetLastUsedPage(std::int32_t value) noexcept {
  StoreFieldLE<std::int32_t, block_a::kLastUsedPage>(m_bytes, value);
}
void TVSXHeaderBlockA::SetCommitCounter(std::int32_t value) noexcept {
  StoreFieldLE<std::int32_t, block_a::kCommitCounter>(m_bytes, value);
}
void TVSXHeaderBlockA::SetState(std::uint8_t value) noexcept {
  m_bytes[block_a::kState] = std::byte{value};
}
void TVSXHeaderBlockA::SetEncrypted(bool value) noexcept {
  m_bytes[block_a::kEncrypted] = value ? std::byte{kEncryptedFlag} : std::byte{0};
}

bool TVSXHeaderBlockA::NeedsRepair() const noexcept {
  // Extended precision, as the version has always been compared.
  return State() != kStateConsistent || static_cast<long double>(Version()) < 2.99L;
}

void TVSXHeaderBlockA::CheckSignature() const {
  const std::string found = Signature();
  if (found != kDatabaseSignature) {
    throw EVSXException::CreateFmt(kErrSignature,
                                   "Invalid file format. Found signature: '%s', expected: '%s'",
                                   {found, std::string(kDatabaseSignature)});
  }
}

TVSXHeaderBlockB::TVSXHeaderBlockB() {
  StoreFieldLE<std::int16_t, block_b::kOwnSize>(m_bytes, static_cast<std::int16_t>(kBlockBSize));
}

std::int16_t TVSXHeaderBlockB::OwnSize() const noexcept {
  return LoadFieldLE<std::int16_t, block_b::kOwnSize>(m_bytes);
}
std::uint8_t TVSXHeaderBlockB::CipherIndex() const noexcept {
  return static_cast<std::uint8_t>(m_bytes[block_b::kCipherIndex]);
}
void TVSXHeaderBlockB::SetCipherIndex(std::uint8_t value) noexcept {
  m_bytes[block_b::kCipherIndex] = std::byte{value};
}
std::span<std::byte, block_b::kCheckBytesSize> TVSXHeaderBlockB::CheckBytes() noexcept {
  return std::span(m_bytes).subspan<block_b::kCheckBytes, block_b::kCheckBytesSize>();
}
std::span<const std::byte, block_b::kCheckBytesSize> TVSXHeaderBlockB::CheckBytes() const noexcept {
  return std::span(m_bytes).subspan<block_b::kCheckBytes, block_b::kCheckBytesSize>();
}
std::uint32_t TVSXHeaderBlockB::CheckCrc() const noexcept {
  return LoadFieldLE<std::uint32_t, block_b::kCheckCrc>(m_bytes);
}
void TVSXHeaderBlockB::SetCheckCrc(std::uint32_t value) noexcept {
  StoreFieldLE<std::uint32_t, block_b::kCheckCrc>(m_bytes, value);
}

TVSXHeaderBlockC::TVSXHeaderBlockC() {
  StoreFieldLE<std::int16_t, block_c::kOwnSize>(m_bytes, static_cast<std::int16_t>(kBlockCSize));
}
std::int16_t TVSXHeaderBlockC::OwnSize() const noexcept {
  return LoadFieldLE<std::int16_t, block_c::kOwnSize>(m_bytes);
}

}  // namespace vsx
