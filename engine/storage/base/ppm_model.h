// engine/storage/base/ppm_model.h
// The PPM model of the engine's compression algorithm 3: PPMd variant G, an
// order-N context model with information inheritance, secondary escape
// estimation (SEE), binary-context probabilities and a restart from scratch
// when the arena is exhausted. Encoder and decoder drive the same model, so
// both sides stay in step symbol by symbol.
//
// In-arena records (host byte order; they never leave memory):
//   context, 1 unit:  +0 u16 symbol count, +2 u16 frequency sum, +4 u32
//                     symbol table, +8 u32 suffix context. With one symbol
//                     the symbol itself sits at +2 instead (6 bytes).
//   symbol, 6 bytes:  +0 u8 symbol, +1 u8 frequency, +2 u32 successor
//                     (a context, or a position in the text area).
//
// Contract: EncodeSymbol(-1) codes the end marker (an escape through every
// order down to below order 0). DecodeSymbol returns the byte, -1 for the end
// marker and -2 for data that cannot have been produced by the encoder.
// Neither reads or writes outside the arena, whatever the coded data.
// Threads: one model per coding call.
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/base/ppm_range_coder.h"
#include "engine/storage/base/ppm_sub_allocator.h"

namespace vsx::ppm {

class Model {
 public:
  Model();
  // Obtains the arena; false when refused.
  bool Create(std::uint32_t memoryBytes) noexcept { return m_alloc.Create(memoryBytes); }
  void Init(int maxOrder) noexcept;

  void EncodeSymbol(RangeEncoder& coder, int symbol) noexcept;
  int DecodeSymbol(RangeDecoder& coder) noexcept;

 private:
  struct StateValue {
    std::uint8_t symbol;
    std::uint8_t freq;
    std::uint32_t successor;
  };
  struct See {
    std::uint16_t summ;
    std::uint8_t shift;
    std::uint8_t count;
  };

  // Context fields.
  unsigned NumStats(std::uint32_t c) const noexcept { return m_alloc.Get16(c); }
  void SetNumStats(std::uint32_t c, unsigned n) noexcept { m_alloc.Put16(c, static_cast<std::uint16_t>(n)); }
  unsigned SummFreq(std::uint32_t c) const noexcept { return m_alloc.Get16(c + 2); }
  void SetSummFreq(std::uint32_t c, unsigned n) noexcept {
    m_alloc.Put16(c + 2, static_cast<std::uint16_t>(n));
  }
  std::uint32_t Stats(std::uint32_t c) const noexcept { return m_alloc.Get32(c + 4); }
  void SetStats(std::uint32_t c, std::uint32_t s) noexcept { m_alloc.Put32(c + 4, s); }
  std::uint32_t Suffix(std::uint32_t c) const noexcept { return m_alloc.Get32(c + 8); }
  void SetSuffix(std::uint32_t c, std::uint32_t s) noexcept { m_alloc.Put32(c + 8, s); }
  static std::uint32_t OneState(std::uint32_t c) noexcept { return c + 2; }

  // Symbol fields; states are 6 bytes apart.
  static constexpr std::uint32_t kStateSize = 6;
  unsigned Symbol(std::uint32_t s) const noexcept { return m_alloc.Get8(s); }
  unsigned Freq(std::uint32_t s) const noexcept { return m_alloc.Get8(s + 1); }
  void SetFreq(std::uint32_t s, unsigned f) noexcept { m_alloc.Put8(s + 1, static_cast<std::uint8_t>(f)); }
  std::uint32_t Successor(std::uint32_t s) const noexcept { return m_alloc.Get32(s + 2); }
  void SetSuccessor(std::uint32_t s, std::uint32_t v) noexcept { m_alloc.Put32(s + 2, v); }
  StateValue LoadState(std::uint32_t s) const noexcept {
    return {m_alloc.Get8(s), m_alloc.Get8(s + 1), Successor(s)};
  }
  void StoreState(std::uint32_t s, const StateValue& v) noexcept {
    m_alloc.Put8(s, v.symbol);
    m_alloc.Put8(s + 1, v.freq);
    SetSuccessor(s, v.successor);
  }
  void SwapStates(std::uint32_t a, std::uint32_t b) noexcept {
    const StateValue t = LoadState(a);
    StoreState(a, LoadState(b));
    StoreState(b, t);
  }

  void RestartModel() noexcept;
  std::uint32_t CreateSuccessors(bool skip) noexcept;
  void UpdateModel() noexcept;
  void Rescale() noexcept;
  void NextContext() noexcept;
  void Update1() noexcept;
  void Update1_0() noexcept;
  void UpdateBin() noexcept;
  void Update2() noexcept;
  std::uint16_t& BinSumm() noexcept;
  See& MakeEscFreq(unsigned numMasked, std::uint32_t& escFreq) noexcept;
  static void UpdateSee(See& see) noexcept;

  SubAllocator m_alloc;
  std::uint32_t m_minContext = 0;
  std::uint32_t m_maxContext = 0;
  std::uint32_t m_foundState = 0;
  unsigned m_orderFall = 0;
  unsigned m_initEsc = 0;
  unsigned m_prevSuccess = 0;
  unsigned m_maxOrder = 0;
  unsigned m_hiBitsFlag = 0;
  std::int32_t m_runLength = 0;
  std::int32_t m_initRL = 0;

  std::array<std::uint8_t, 256> m_ns2Indx{};
  std::array<std::uint8_t, 256> m_ns2BSIndx{};
  std::array<std::uint8_t, 256> m_hb2Flag{};
  See m_dummySee{};
  std::array<std::array<See, 16>, 25> m_see{};
  std::array<std::array<std::uint16_t, 64>, 128> m_binSumm{};
  // Symbols already excluded in the current escape chain: 0 masked, 0xFF not.
  std::array<std::uint8_t, 256> m_charMask{};
};

}  // namespace vsx::ppm
