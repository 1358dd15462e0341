#include "engine/storage/file/header_blocks.h"

#include <bit>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrSignature = 10470;

using codec::LoadAt;
using codec::StoreAt;

}  // namespace

TVSXHeaderBlockA::TVSXHeaderBlockA() {
  for (std::size_t i = 0; i < block_a::kSignatureSize; ++i)
    m_bytes[block_a::kSignature + i] = static_cast<std::byte>(kDatabaseSignature[i]);
  StoreAt<block_a::kOwnSize>(Bytes(), static_cast<std::int16_t>(kBlockASize));
  StoreAt<block_a::kVersion>(Bytes(), std::bit_cast<std::uint64_t>(kDatabaseVersion));
  StoreAt<block_a::kPageSize>(Bytes(), std::uint16_t{4096});
  StoreAt<block_a::kPagesPerExtent>(Bytes(), std::uint16_t{8});
  StoreAt<block_a::kPageCount>(Bytes(), std::int32_t{0});
  StoreAt<block_a::kLastUsedPage>(Bytes(), std::int32_t{-1});
  StoreAt<block_a::kCommitCounter>(Bytes(), std::int32_t{0});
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
  return LoadAt<std::int16_t, block_a::kOwnSize>(Bytes());
}
double TVSXHeaderBlockA::Version() const noexcept {
  return std::bit_cast<double>(LoadAt<std::uint64_t, block_a::kVersion>(Bytes()));
}
std::uint16_t TVSXHeaderBlockA::PageSize() const noexcept {
  return LoadAt<std::uint16_t, block_a::kPageSize>(Bytes());
}
std::uint16_t TVSXHeaderBlockA::PagesPerExtent() const noexcept {
  return LoadAt<std::uint16_t, block_a::kPagesPerExtent>(Bytes());
}
std::int32_t TVSXHeaderBlockA::PageCount() const noexcept {
  return LoadAt<std::int32_t, block_a::kPageCount>(Bytes());
}
std::int32_t TVSXHeaderBlockA::LastUsedPage() const noexcept {
  return LoadAt<std::int32_t, block_a::kLastUsedPage>(Bytes());
}
std::int32_t TVSXHeaderBlockA::CommitCounter() const noexcept {
  return LoadAt<std::int32_t, block_a::kCommitCounter>(Bytes());
}
std::uint8_t TVSXHeaderBlockA::State() const noexcept {
  return static_cast<std::uint8_t>(m_bytes[block_a::kState]);
}
bool TVSXHeaderBlockA::IsEncrypted() const noexcept {
  return m_bytes[block_a::kEncrypted] != std::byte{0};
}

void TVSXHeaderBlockA::SetPageSize(std::uint16_t value) noexcept {
  StoreAt<block_a::kPageSize>(Bytes(), value);
}
void TVSXHeaderBlockA::SetPagesPerExtent(std::uint16_t value) noexcept {
  StoreAt<block_a::kPagesPerExtent>(Bytes(), value);
}
void TVSXHeaderBlockA::SetPageCount(std::int32_t value) noexcept {
  StoreAt<block_a::kPageCount>(Bytes(), value);
}
void TVSXHeaderBlockA::SetLastUsedPage(std::int32_t value) noexcept {
  StoreAt<block_a::kLastUsedPage>(Bytes(), value);
}
void TVSXHeaderBlockA::SetCommitCounter(std::int32_t value) noexcept {
  StoreAt<block_a::kCommitCounter>(Bytes(), value);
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
  StoreAt<block_b::kOwnSize>(Bytes(), static_cast<std::int16_t>(kBlockBSize));
}

std::int16_t TVSXHeaderBlockB::OwnSize() const noexcept {
  return LoadAt<std::int16_t, block_b::kOwnSize>(Bytes());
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
  return LoadAt<std::uint32_t, block_b::kCheckCrc>(Bytes());
}
void TVSXHeaderBlockB::SetCheckCrc(std::uint32_t value) noexcept {
  StoreAt<block_b::kCheckCrc>(Bytes(), value);
}

TVSXHeaderBlockC::TVSXHeaderBlockC() {
  StoreAt<block_c::kOwnSize>(Bytes(), static_cast<std::int16_t>(kBlockCSize));
}
std::int16_t TVSXHeaderBlockC::OwnSize() const noexcept {
  return LoadAt<std::int16_t, block_c::kOwnSize>(Bytes());
}

}  // namespace vsx
