// Coding one symbol with the model: the first context tried (binary or
// not), then escapes to shorter contexts with the symbols already seen
// masked out, down to below order 0 for the end marker.
#include <array>

#include "engine/storage/base/ppm_model.h"

namespace vsx::ppm {
namespace {

constexpr unsigned kTotBits = 14;
constexpr unsigned kBinScale = 1u << kTotBits;
constexpr unsigned kInterval = 1u << 7;
constexpr std::uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

unsigned GetMean(unsigned prob) {
  return (prob + (1u << (7 - 2))) >> 7;
}

}  // namespace

void Model::EncodeSymbol(RangeEncoder& coder, int symbol) noexcept {
  if (NumStats(m_minContext) != 1) {
    std::uint32_t s = Stats(m_minContext);
    const unsigned summ = SummFreq(m_minContext);
    if (static_cast<int>(Symbol(s)) == symbol) {
      coder.Encode(0, Freq(s), summ);
      m_foundState = s;
      Update1_0();
      return;
    }
    m_prevSuccess = 0;
    unsigned sum = Freq(s);
    unsigned i = NumStats(m_minContext) - 1;
    do {
      s += kStateSize;
      if (static_cast<int>(Symbol(s)) == symbol) {
        coder.Encode(sum, Freq(s), summ);
        m_foundState = s;
        Update1();
        return;
      }
      sum += Freq(s);
    } while (--i != 0);
    m_hiBitsFlag = m_hb2Flag[Symbol(m_foundState)];
    m_charMask.fill(0xFF);
    m_charMask[Symbol(s)] = 0;
    i = NumStats(m_minContext) - 1;
    do {
      s -= kStateSize;
      m_charMask[Symbol(s)] = 0;
    } while (--i != 0);
    coder.Encode(sum, summ - sum, summ);
  } else {
    std::uint16_t& prob = BinSumm();
    const std::uint32_t s = OneState(m_minContext);
    if (static_cast<int>(Symbol(s)) == symbol) {
      coder.EncodeShift(0, prob, kTotBits);
      prob = static_cast<std::uint16_t>(prob + kInterval - GetMean(prob));
      m_foundState = s;
      UpdateBin();
      return;
    }
    coder.EncodeShift(prob, kBinScale - prob, kTotBits);
    prob = static_cast<std::uint16_t>(prob - GetMean(prob));
    m_initEsc = kExpEscape[prob >> 10];
    m_charMask.fill(0xFF);
    m_charMask[Symbol(s)] = 0;
    m_prevSuccess = 0;
  }
  for (;;) {
    const unsigned numMasked = NumStats(m_minContext);
    do {
      ++m_orderFall;
      if (Suffix(m_minContext) == 0) return;  // the end marker is coded
      m_minContext = Suffix(m_minContext);
    } while (NumStats(m_minContext) == numMasked);

    std::uint32_t escFreq = 0;
    See& see = MakeEscFreq(numMasked, escFreq);
    std::uint32_t s = Stats(m_minContext);
    unsigned sum = 0;
    unsigned i = NumStats(m_minContext);
    do {
      const unsigned current = Symbol(s);
      if (static_cast<int>(current) == symbol) {
        const unsigned low = sum;
        const std::uint32_t found = s;
        do {
          sum += Freq(s) & m_charMask[Symbol(s)];
          s += kStateSize;
        } while (--i != 0);
        coder.Encode(low, Freq(found), sum + escFreq);
        UpdateSee(see);
        m_foundState = found;
        Update2();
        return;
      }
      sum += Freq(s) & m_charMask[current];
      m_charMask[current] = 0;
      s += kStateSize;
    } while (--i != 0);
    coder.Encode(sum, escFreq, sum + escFreq);
    see.summ = static_cast<std::uint16_t>(see.summ + sum + escFreq);
  }
}

int Model::DecodeSymbol(RangeDecoder& coder) noexcept {
  if (NumStats(m_minContext) != 1) {
    std::uint32_t s = Stats(m_minContext);
    const unsigned summ = SummFreq(m_minContext);
    const std::uint32_t count = coder.GetThreshold(summ);
    if (count >= summ) return -2;
    unsigned hiCnt = Freq(s);
    if (count < hiCnt) {
      coder.Decode(0, Freq(s));
      m_foundState = s;
      const int symbol = static_cast<int>(Symbol(s));
      Update1_0();
      return symbol;
    }
    m_prevSuccess = 0;
    unsigned i = NumStats(m_minContext) - 1;
    do {
      s += kStateSize;
      hiCnt += Freq(s);
      if (hiCnt > count) {
        coder.Decode(hiCnt - Freq(s), Freq(s));
        m_foundState = s;
        const int symbol = static_cast<int>(Symbol(s));
        Update1();
        return symbol;
      }
    } while (--i != 0);
    if (hiCnt >= summ) return -2;
    m_hiBitsFlag = m_hb2Flag[Symbol(m_foundState)];
    coder.Decode(hiCnt, summ - hiCnt);
    m_charMask.fill(0xFF);
    m_charMask[Symbol(s)] = 0;
    i = NumStats(m_minContext) - 1;
    do {
      s -= kStateSize;
      m_charMask[Symbol(s)] = 0;
    } while (--i != 0);
  } else {
    std::uint16_t& prob = BinSumm();
    const std::uint32_t s = OneState(m_minContext);
    if (coder.GetThresholdShift(kTotBits) < prob) {
      coder.Decode(0, prob);
      prob = static_cast<std::uint16_t>(prob + kInterval - GetMean(prob));
      m_foundState = s;
      const int symbol = static_cast<int>(Symbol(s));
      UpdateBin();
      return symbol;
    }
    coder.Decode(prob, kBinScale - prob);
    prob = static_cast<std::uint16_t>(prob - GetMean(prob));
    m_initEsc = kExpEscape[prob >> 10];
    m_charMask.fill(0xFF);
    m_charMask[Symbol(s)] = 0;
    m_prevSuccess = 0;
  }
  std::array<std::uint32_t, 256> candidates;
  for (;;) {
    const unsigned numMasked = NumStats(m_minContext);
    do {
      ++m_orderFall;
      if (Suffix(m_minContext) == 0) return -1;
      m_minContext = Suffix(m_minContext);
    } while (NumStats(m_minContext) == numMasked);

    const unsigned numStats = NumStats(m_minContext);
    if (numStats < numMasked) return -2;
    const unsigned wanted = numStats - numMasked;
    unsigned found = 0;
    unsigned hiCnt = 0;
    std::uint32_t s = Stats(m_minContext);
    for (unsigned k = 0; k < numStats && found < wanted; ++k, s += kStateSize) {
      if (m_charMask[Symbol(s)] != 0) {
        hiCnt += Freq(s);
        candidates[found++] = s;
      }
    }
    if (found != wanted) return -2;

    std::uint32_t freqSum = 0;
    See& see = MakeEscFreq(numMasked, freqSum);
    freqSum += hiCnt;
    const std::uint32_t count = coder.GetThreshold(freqSum);
    if (count >= freqSum) return -2;
    if (count < hiCnt) {
      unsigned k = 0;
      unsigned acc = Freq(candidates[0]);
      while (acc <= count) acc += Freq(candidates[++k]);
      s = candidates[k];
      coder.Decode(acc - Freq(s), Freq(s));
      UpdateSee(see);
      m_foundState = s;
      const int symbol = static_cast<int>(Symbol(s));
      Update2();
      return symbol;
    }
    coder.Decode(hiCnt, freqSum - hiCnt);
    see.summ = static_cast<std::uint16_t>(see.summ + freqSum);
    for (unsigned k = 0; k < found; ++k) m_charMask[Symbol(candidates[k])] = 0;
  }
}

}  // namespace vsx::ppm
