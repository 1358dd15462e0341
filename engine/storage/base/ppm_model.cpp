// Model construction and update: restart, successor creation, the update
// after a coded symbol, rescaling and the escape estimate.
#include "engine/storage/base/ppm_model.h"

#include <algorithm>

namespace vsx::ppm {
namespace {

constexpr unsigned kMaxOrder = 64;
constexpr unsigned kMaxFreq = 124;
constexpr unsigned kPeriodBits = 7;
constexpr unsigned kBinScale = 1u << 14;
constexpr std::uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};

}  // namespace

Model::Model() {
  m_ns2BSIndx[0] = 0 << 1;
  m_ns2BSIndx[1] = 1 << 1;
  std::fill(m_ns2BSIndx.begin() + 2, m_ns2BSIndx.begin() + 11, 2 << 1);
  std::fill(m_ns2BSIndx.begin() + 11, m_ns2BSIndx.end(), 3 << 1);
  unsigned i = 0;
  for (; i < 3; ++i) m_ns2Indx[i] = static_cast<std::uint8_t>(i);
  for (unsigned m = i, k = 1; i < 256; ++i) {
    m_ns2Indx[i] = static_cast<std::uint8_t>(m);
    if (--k == 0) k = (++m) - 2;
  }
  std::fill(m_hb2Flag.begin(), m_hb2Flag.begin() + 0x40, 0);
  std::fill(m_hb2Flag.begin() + 0x40, m_hb2Flag.end(), 8);
}

void Model::Init(int maxOrder) noexcept {
  m_maxOrder = static_cast<unsigned>(maxOrder);
  RestartModel();
  m_dummySee.shift = kPeriodBits;
  m_dummySee.summ = 0;
  m_dummySee.count = 64;
}

void Model::RestartModel() noexcept {
  m_alloc.Reset();
  m_orderFall = m_maxOrder;
  m_runLength = m_initRL = -static_cast<std::int32_t>(std::min(m_maxOrder, 12u)) - 1;
  m_prevSuccess = 0;

  m_minContext = m_maxContext = m_alloc.AllocContext();
  SetSuffix(m_minContext, 0);
  SetNumStats(m_minContext, 256);
  SetSummFreq(m_minContext, 256 + 1);
  m_foundState = m_alloc.TakeLowUnits(256 / 2);
  SetStats(m_minContext, m_foundState);
  for (unsigned i = 0; i < 256; ++i)
    StoreState(m_foundState + i * kStateSize, {static_cast<std::uint8_t>(i), 1, 0});

  for (unsigned i = 0; i < 128; ++i) {
    for (unsigned k = 0; k < 8; ++k) {
      const auto value = static_cast<std::uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
      for (unsigned m = 0; m < 64; m += 8) m_binSumm[i][k + m] = value;
    }
  }
  for (unsigned i = 0; i < 25; ++i) {
    for (See& see : m_see[i]) {
      see.shift = kPeriodBits - 4;
      see.summ = static_cast<std::uint16_t>((5 * i + 10) << see.shift);
      see.count = 4;
    }
  }
}

std::uint32_t Model::CreateSuccessors(bool skip) noexcept {
  std::uint32_t c = m_minContext;
  const std::uint32_t upBranch = Successor(m_foundState);
  const unsigned foundSymbol = Symbol(m_foundState);
  std::array<std::uint32_t, kMaxOrder> ps;
  unsigned numPs = 0;
  if (!skip) ps[numPs++] = m_foundState;

  while (Suffix(c) != 0) {
    c = Suffix(c);
    std::uint32_t s;
    if (NumStats(c) != 1) {
      for (s = Stats(c); Symbol(s) != foundSymbol; s += kStateSize) {
      }
    } else {
      s = OneState(c);
    }
    const std::uint32_t successor = Successor(s);
    if (successor != upBranch) {
      c = successor;
      if (numPs == 0) return c;
      break;
    }
    ps[numPs++] = s;
  }

  // upBranch points into the text: the symbol that followed this context.
  StateValue up{m_alloc.Get8(upBranch), 0, upBranch + 1};
  if (NumStats(c) == 1) {
    up.freq = static_cast<std::uint8_t>(Freq(OneState(c)));
  } else {
    std::uint32_t s = Stats(c);
    while (Symbol(s) != up.symbol) s += kStateSize;
    const std::uint32_t cf = Freq(s) - 1;
    const std::uint32_t s0 = SummFreq(c) - NumStats(c) - cf;
    const std::uint32_t divisor = s0 == 0 ? 1 : 2 * s0;
    up.freq =
        static_cast<std::uint8_t>(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / divisor)));
  }

  do {
    const std::uint32_t c1 = m_alloc.AllocContext();
    if (c1 == 0) return 0;
    SetNumStats(c1, 1);
    StoreState(OneState(c1), up);
    SetSuffix(c1, c);
    SetSuccessor(ps[--numPs], c1);
    c = c1;
  } while (numPs != 0);
  return c;
}

void Model::UpdateModel() noexcept {
  std::uint32_t fSuccessor = Successor(m_foundState);
  const unsigned foundSymbol = Symbol(m_foundState);
  const unsigned foundFreq = Freq(m_foundState);

  if (foundFreq < kMaxFreq / 4 && Suffix(m_minContext) != 0) {
    const std::uint32_t c = Suffix(m_minContext);
    if (NumStats(c) == 1) {
      const std::uint32_t s = OneState(c);
      if (Freq(s) < 32) SetFreq(s, Freq(s) + 1);
    } else {
      std::uint32_t s = Stats(c);
      if (Symbol(s) != foundSymbol) {
        do {
          s += kStateSize;
        } while (Symbol(s) != foundSymbol);
        if (Freq(s) >= Freq(s - kStateSize)) {
          SwapStates(s, s - kStateSize);
          s -= kStateSize;
        }
      }
      if (Freq(s) < kMaxFreq - 9) {
        SetFreq(s, Freq(s) + 2);
        SetSummFreq(c, SummFreq(c) + 2);
      }
    }
  }

  if (m_orderFall == 0) {
    m_minContext = m_maxContext = CreateSuccessors(true);
    if (m_minContext == 0) {
      RestartModel();
      return;
    }
    SetSuccessor(m_foundState, m_minContext);
    return;
  }

  m_alloc.Put8(m_alloc.Text(), static_cast<std::uint8_t>(foundSymbol));
  m_alloc.SetText(m_alloc.Text() + 1);
  std::uint32_t successor = m_alloc.Text();
  if (m_alloc.Text() >= m_alloc.UnitsStart()) {
    RestartModel();
    return;
  }

  if (fSuccessor != 0) {
    // A successor inside the text is only a promise of a context.
    if (fSuccessor <= successor) {
      const std::uint32_t cs = CreateSuccessors(false);
      if (cs == 0) {
        RestartModel();
        return;
      }
      fSuccessor = cs;
    }
    if (--m_orderFall == 0) {
      successor = fSuccessor;
      if (m_maxContext != m_minContext) m_alloc.SetText(m_alloc.Text() - 1);
    }
  } else {
    SetSuccessor(m_foundState, successor);
    fSuccessor = m_minContext;
  }

  const unsigned ns = NumStats(m_minContext);
  const std::uint32_t s0 = SummFreq(m_minContext) - ns - (foundFreq - 1);

  for (std::uint32_t c = m_maxContext; c != m_minContext; c = Suffix(c)) {
    const unsigned ns1 = NumStats(c);
    if (ns1 != 1) {
      if ((ns1 & 1) == 0) {
        // The table is full: grow it by one unit.
        const unsigned oldNU = ns1 >> 1;
        const unsigned i = m_alloc.U2I(oldNU);
        if (i != m_alloc.U2I(oldNU + 1)) {
          const std::uint32_t ptr = m_alloc.AllocUnits(i + 1);
          if (ptr == 0) {
            RestartModel();
            return;
          }
          const std::uint32_t oldPtr = Stats(c);
          m_alloc.CopyUnits(ptr, oldPtr, oldNU);
          m_alloc.InsertNode(oldPtr, i);
          SetStats(c, ptr);
        }
      }
      const unsigned summ = SummFreq(c);
      SetSummFreq(c, summ + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (summ <= 8 * ns1)));
    } else {
      const std::uint32_t s = m_alloc.AllocUnits(0);
      if (s == 0) {
        RestartModel();
        return;
      }
      StoreState(s, LoadState(OneState(c)));
      SetStats(c, s);
      unsigned freq = Freq(s);
      freq = freq < kMaxFreq / 4 - 1 ? freq << 1 : kMaxFreq - 4;
      SetFreq(s, freq);
      SetSummFreq(c, freq + m_initEsc + (ns > 3));
    }
    std::uint32_t cf = 2 * foundFreq * (SummFreq(c) + 6);
    const std::uint32_t sf = s0 + SummFreq(c);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      SetSummFreq(c, SummFreq(c) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      SetSummFreq(c, SummFreq(c) + cf);
    }
    StoreState(Stats(c) + ns1 * kStateSize,
               {static_cast<std::uint8_t>(foundSymbol), static_cast<std::uint8_t>(cf), successor});
    SetNumStats(c, ns1 + 1);
  }
  m_maxContext = m_minContext = fSuccessor;
}

void Model::Rescale() noexcept {
  const std::uint32_t stats = Stats(m_minContext);
  std::uint32_t s = m_foundState;
  {
    const StateValue found = LoadState(s);
    for (; s != stats; s -= kStateSize) StoreState(s, LoadState(s - kStateSize));
    StoreState(s, found);
  }
  unsigned escFreq = SummFreq(m_minContext) - Freq(s);
  const unsigned adder = m_orderFall != 0 ? 1 : 0;
  SetFreq(s, (Freq(s) + 4 + adder) >> 1);
  unsigned sumFreq = Freq(s);

  unsigned i = NumStats(m_minContext) - 1;
  do {
    s += kStateSize;
    escFreq -= Freq(s);
    SetFreq(s, (Freq(s) + adder) >> 1);
    sumFreq += Freq(s);
    if (Freq(s) > Freq(s - kStateSize)) {
      const StateValue moving = LoadState(s);
      std::uint32_t s1 = s;
      do {
        StoreState(s1, LoadState(s1 - kStateSize));
        s1 -= kStateSize;
      } while (s1 != stats && moving.freq > Freq(s1 - kStateSize));
      StoreState(s1, moving);
    }
  } while (--i != 0);

  if (Freq(s) == 0) {
    const unsigned numStats = NumStats(m_minContext);
    do {
      ++i;
      s -= kStateSize;
    } while (Freq(s) == 0);
    escFreq += i;
    SetNumStats(m_minContext, numStats - i);
    if (NumStats(m_minContext) == 1) {
      StateValue only = LoadState(stats);
      do {
        only.freq = static_cast<std::uint8_t>(only.freq - (only.freq >> 1));
        escFreq >>= 1;
      } while (escFreq > 1);
      m_alloc.InsertNode(stats, m_alloc.U2I((numStats + 1) >> 1));
      m_foundState = OneState(m_minContext);
      StoreState(m_foundState, only);
      return;
    }
    const unsigned n0 = (numStats + 1) >> 1;
    const unsigned n1 = (NumStats(m_minContext) + 1) >> 1;
    if (n0 != n1) SetStats(m_minContext, m_alloc.ShrinkUnits(stats, n0, n1));
  }
  SetSummFreq(m_minContext, sumFreq + escFreq - (escFreq >> 1));
  m_foundState = Stats(m_minContext);
}

void Model::NextContext() noexcept {
  const std::uint32_t c = Successor(m_foundState);
  if (m_orderFall == 0 && c > m_alloc.Text()) {
    m_minContext = m_maxContext = c;
  } else {
    UpdateModel();
  }
}

void Model::Update1() noexcept {
  std::uint32_t s = m_foundState;
  SetFreq(s, Freq(s) + 4);
  SetSummFreq(m_minContext, SummFreq(m_minContext) + 4);
  if (Freq(s) > Freq(s - kStateSize)) {
    SwapStates(s, s - kStateSize);
    m_foundState = s -= kStateSize;
    if (Freq(s) > kMaxFreq) Rescale();
  }
  NextContext();
}

void Model::Update1_0() noexcept {
  m_prevSuccess = (2 * Freq(m_foundState) > SummFreq(m_minContext)) ? 1 : 0;
  m_runLength += static_cast<std::int32_t>(m_prevSuccess);
  SetSummFreq(m_minContext, SummFreq(m_minContext) + 4);
  SetFreq(m_foundState, Freq(m_foundState) + 4);
  if (Freq(m_foundState) > kMaxFreq) Rescale();
  NextContext();
}

void Model::UpdateBin() noexcept {
  SetFreq(m_foundState, Freq(m_foundState) + (Freq(m_foundState) < 128 ? 1 : 0));
  m_prevSuccess = 1;
  ++m_runLength;
  NextContext();
}

void Model::Update2() noexcept {
  SetFreq(m_foundState, Freq(m_foundState) + 4);
  SetSummFreq(m_minContext, SummFreq(m_minContext) + 4);
  if (Freq(m_foundState) > kMaxFreq) Rescale();
  m_runLength = m_initRL;
  UpdateModel();
}

std::uint16_t& Model::BinSumm() noexcept {
  const std::uint32_t one = OneState(m_minContext);
  m_hiBitsFlag = m_hb2Flag[Symbol(m_foundState)];
  return m_binSumm[Freq(one) - 1][m_prevSuccess + m_ns2BSIndx[NumStats(Suffix(m_minContext)) - 1] +
                                  m_hiBitsFlag + 2 * m_hb2Flag[Symbol(one)] + ((m_runLength >> 26) & 0x20)];
}

Model::See& Model::MakeEscFreq(unsigned numMasked, std::uint32_t& escFreq) noexcept {
  const unsigned numStats = NumStats(m_minContext);
  const unsigned nonMasked = numStats - numMasked;
  if (numStats == 256) {
    escFreq = 1;
    return m_dummySee;
  }
  See& see = m_see[m_ns2Indx[nonMasked - 1]][(nonMasked < NumStats(Suffix(m_minContext)) - numStats) +
                                             2 * (SummFreq(m_minContext) < 11 * numStats) +
                                             4 * (numMasked > nonMasked) + m_hiBitsFlag];
  const unsigned r = see.summ >> see.shift;
  see.summ = static_cast<std::uint16_t>(see.summ - r);
  escFreq = r + (r == 0);
  return see;
}

void Model::UpdateSee(See& see) noexcept {
  if (see.shift < kPeriodBits && --see.count == 0) {
    see.summ = static_cast<std::uint16_t>(see.summ << 1);
    see.count = static_cast<std::uint8_t>(3 << see.shift++);
  }
}

}  // namespace vsx::ppm
