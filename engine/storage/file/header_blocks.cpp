#include "engine/storage/file/header_blocks.h"

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrSignature = 10470;

std::int16_t LoadI16(const std::byte* at) noexcept {
  return static_cast<std::int16_t>(codec::LoadU16LE(at));
}
void StoreI16(std::byte* at, std::int16_t value) noexcept {
  codec::StoreU16LE(at, static_cast<std::uint16_t>(value));
}

}  // namespace

TVSXHeaderBlockA::TVSXHeaderBlockA() {
  std::byte* b = m_bytes.data();
  for (std::size_t i = 0; i < block_a::kSignatureSize; ++i)
    b[i] = static_cast<std::byte>(kDatabaseSignature[i]);
  StoreI16(b + block_a::kOwnSize, static_cast<std::int16_t>(kBlockASize));
  codec::StoreF64LE(b + block_a::kVersion, kDatabaseVersion);
  codec::StoreU16LE(b + block_a::kPageSize, 4096);
  codec::StoreU16LE(b + block_a::kPagesPerExtent, 8);
  codec::StoreI32LE(b + block_a::kPageCount, 0);
  codec::StoreI32LE(b + block_a::kLastUsedPage, -1);
  codec::StoreI32LE(b + block_a::kCommitCounter, 0);
  b[block_a::kState] = std::byte{kStateConsistent};
  b[block_a::kEncrypted] = std::byte{0};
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
  return LoadI16(m_bytes.data() + block_a::kOwnSize);
}
double TVSXHeaderBlockA::Version() const noexcept {
  return codec::LoadF64LE(m_bytes.data() + block_a::kVersion);
}
std::uint16_t TVSXHeaderBlockA::PageSize() const noexcept {
  return codec::LoadU16LE(m_bytes.data() + block_a::kPageSize);
}
std::uint16_t TVSXHeaderBlockA::PagesPerExtent() const noexcept {
  return codec::LoadU16LE(m_bytes.data() + block_a::kPagesPerExtent);
}
std::int32_t TVSXHeaderBlockA::PageCount() const noexcept {
  return codec::LoadI32LE(m_bytes.data() + block_a::kPageCount);
}
std::int32_t TVSXHeaderBlockA::LastUsedPage() const noexcept {
  return codec::LoadI32LE(m_bytes.data() + block_a::kLastUsedPage);
}
std::int32_t TVSXHeaderBlockA::CommitCounter() const noexcept {
  return codec::LoadI32LE(m_bytes.data() + block_a::kCommitCounter);
}
std::uint8_t TVSXHeaderBlockA::State() const noexcept {
  return static_cast<std::uint8_t>(m_bytes[block_a::kState]);
}
bool TVSXHeaderBlockA::IsEncrypted() const noexcept {
  return m_bytes[block_a::kEncrypted] != std::byte{0};
}

void TVSXHeaderBlockA::SetPageSize(std::uint16_t value) noexcept {
  codec::StoreU16LE(m_bytes.data() + block_a::kPageSize, value);
}
void TVSXHeaderBlockA::SetPagesPerExtent(std::uint16_t value) noexcept {
  codec::StoreU16LE(m_bytes.data() + block_a::kPagesPerExtent, value);
}
void TVSXHeaderBlockA::SetPageCount(std::int32_t value) noexcept {
  codec::StoreI32LE(m_bytes.data() + block_a::kPageCount, value);
}
void TVSXHeaderBlockA::SetLastUsedPage(std::int32_t value) noexcept {
  codec::StoreI32LE(m_bytes.data() + block_a::kLastUsedPage, value);
}
void TVSXHeaderBlockA::SetCommitCounter(std::int32_t value) noexcept {
  codec::StoreI32LE(m_bytes.data() + block_a::kCommitCounter, value);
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
  StoreI16(m_bytes.data() + block_b::kOwnSize, static_cast<std::int16_t>(kBlockBSize));
}

std::int16_t TVSXHeaderBlockB::OwnSize() const noexcept {
  return LoadI16(m_bytes.data() + block_b::kOwnSize);
}
std::uint8_t TVSXHeaderBlockB::CipherIndex() const noexcept {
  return static_cast<std::uint8_t>(m_bytes[block_b::kCipherIndex]);
}
void TVSXHeaderBlockB::SetCipherIndex(std::uint8_t value) noexcept {
  m_bytes[block_b::kCipherIndex] = std::byte{value};
}
std::span<std::byte, block_b::kCheckBytesSize> TVSXHeaderBlockB::CheckBytes() noexcept {
  return std::span<std::byte, block_b::kCheckBytesSize>(m_bytes.data() + block_b::kCheckBytes,
                                                        block_b::kCheckBytesSize);
}
std::span<const std::byte, block_b::kCheckBytesSize> TVSXHeaderBlockB::CheckBytes() const noexcept {
  return std::span<const std::byte, block_b::kCheckBytesSize>(m_bytes.data() + block_b::kCheckBytes,
                                                              block_b::kCheckBytesSize);
}
std::uint32_t TVSXHeaderBlockB::CheckCrc() const noexcept {
  return codec::LoadU32LE(m_bytes.data() + block_b::kCheckCrc);
}
void TVSXHeaderBlockB::SetCheckCrc(std::uint32_t value) noexcept {
  codec::StoreU32LE(m_bytes.data() + block_b::kCheckCrc, value);
}

TVSXHeaderBlockC::TVSXHeaderBlockC() {
  StoreI16(m_bytes.data() + block_c::kOwnSize, static_cast<std::int16_t>(kBlockCSize));
}
std::int16_t TVSXHeaderBlockC::OwnSize() const noexcept {
  return LoadI16(m_bytes.data() + block_c::kOwnSize);
}

}  // namespace vsx
