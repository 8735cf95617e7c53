/*
 * runs.cpp --
 *
 *	Addition and subtraction of ASCII digit runs (most significant
 *	first), the school method on many digits at once, right to left,
 *	and a carry or borrow run on through the longer operand's digits in
 *	front.  A sum of eight columns or more (AddColumns, through the
 *	kernel table) takes its n % 8 lowest columns as one whole word first,
 *	then words of eight, then whole blocks of 32, so that no single
 *	digits are left; a difference takes whole blocks of 32 through the
 *	table, then words of eight, then single digits.
 *
 *	Portable: a block is four 64-bit words of eight digits, added as
 *	decimal with the bias-246 trick (words.h); subtraction is r + (9 - m)
 *	+ 1, whose decimal carry is the absence of a borrow.
 *
 *	AVX2: a block is one vector of 32 digits.  The column sums (or
 *	differences) are formed at once; two bit masks say which columns carry
 *	by themselves and which pass a carry on; one integer addition of the
 *	masks ripples every carry through the passing columns, as the school
 *	method's carries run (CarriesIn); each column then takes its carry.
 */

#include "decnum/kernels/words.h"

using namespace decnum_words;

namespace {

/*
 * The bias-246 trick (words.h) on the ASCII bytes themselves.  A byte of
 * the biased sum holds 246 + the column sum and carries into its
 * neighbour exactly when the column does.  For x + y the two ASCII bytes
 * bring 96 of the bias ('0' + '0'), so 150 a byte is added.  SettleAscii
 * takes the bias off and puts '0' back in one go; no byte crosses into
 * the next on the way, so the word arithmetic is that of each byte.
 */
inline uint64_t SettleAscii(uint64_t raw)
{
    return raw + '0' * kOnes - ((raw >> 7) & kOnes) * 0xF6;
}

/* raw = u + bias + *carry, *carry becoming the carry out of the word. */
inline uint64_t AddBiased(uint64_t u, uint64_t bias, unsigned *carry)
{
    uint64_t s;
    *carry = DuzerorAddCarry(u, bias + *carry, &s);
    return s;
}

/* out = x + y + *carry on the eight ASCII digits ending at op, xp, yp.
 * The ASCII bytes add without crossing (at most '9' + '9' a byte), so
 * the two words are added before they are turned round. */
inline void AddEight(char *op, const char *xp, const char *yp, unsigned *carry)
{
    const uint64_t u = Swap(LoadLittle(xp) + LoadLittle(yp));
    StoreDigits(op, SettleAscii(AddBiased(u, 0x96 * kOnes, carry)));
}

/*
 * The lowest r columns (1 <= r <= 7) of runs of at least eight digits
 * ending at xp and yp: the eight columns of their lowest words are added
 * with no carry in and stored, all eight, ending at op; the carry out of
 * column r - 1 is read off the biased sum, where the top bit of a byte is
 * clear exactly when its column carried.  The columns above r are the
 * next step's, which writes them again with the right carry.
 */
inline unsigned AddLowColumns(char *op, const char *xp, const char *yp, int r)
{
    const uint64_t raw = Swap(LoadLittle(xp - 8) + LoadLittle(yp - 8)) + 0x96 * kOnes;
    StoreDigits(op - 8, SettleAscii(raw));
    return (unsigned) (~raw >> (8 * r - 1)) & 1;
}

/* r -= m + borrow on eight ASCII digits; returns the borrow out.  (The
 * ASCII form, r + ~m, puts the carry deeper into the chain from word to
 * word, and runs slower.) */
inline int SubEight(char *rp, const char *mp, int borrow)
{
    unsigned carry = (unsigned) (1 - borrow);
    StoreDigits(rp, AddDigitWords(LoadDigits(rp) - '0' * kOnes,
                                  '9' * kOnes - LoadDigits(mp), &carry) + '0' * kOnes);
    return 1 - (int) carry;
}

} // namespace

int DecNumSubBlocksPortable(char *rp, const char *mp, int blocks, int borrow)
{
    for (int n = blocks * 4; n > 0; --n) {
        rp -= 8;
        mp -= 8;
        borrow = SubEight(rp, mp, borrow);
    }
    return borrow;
}

namespace {

/*
 * Two carry chains side by side: the lower half of the words from the
 * carry in, the upper half from a carry of zero, so that the processor
 * overlaps the two instead of waiting on one.  Then the lower half's
 * carry out is added into the upper half from its lowest word up: into
 * that word always, 0 or 1, so that no branch waits on which (half the
 * time it is 1); on from there only as far as it carries, which takes a
 * word of nines (a whole upper half of them carries it out of the top).
 */
unsigned AddBlocksPortable(char *op, const char *xp, const char *yp, int blocks, unsigned carry)
{
    const int half = blocks * 2;                /* words a chain */
    unsigned lo = carry;
    unsigned hi = 0;
    for (int i = 1; i <= half; ++i) {
        AddEight(op - 8 * i, xp - 8 * i, yp - 8 * i, &lo);
        AddEight(op - 8 * (half + i), xp - 8 * (half + i), yp - 8 * (half + i), &hi);
    }
    for (int i = half + 1; i <= 2 * half; ++i) {
        char *const p = op - 8 * i;
        StoreDigits(p, SettleAscii(AddBiased(LoadDigits(p), 0xC6 * kOnes, &lo)));
        if (lo == 0) {
            break;
        }
    }
    return hi | lo;
}

/*
 * The whole of AddColumns around the blocks of a table: the n % 8 lowest
 * columns first (AddLowColumns), then words of eight up to a multiple of
 * 32 digits, then the blocks of 32, each step from the carry of the one
 * before.  So every word and block starts at a multiple of its size from
 * the start of the runs, where the parser's words and blocks start too:
 * most loads then find their bytes in one store, which serves them before
 * it has reached the cache.
 */
template <unsigned (*Blocks)(char *, const char *, const char *, int, unsigned)>
DUZEROR_ALWAYS_INLINE inline unsigned AddColumnsAround(char *op, const char *xp, const char *yp,
                                                      int n)
{
    DECNUM_REQUIRE(n >= 8);
    unsigned carry = 0;
    if ((n & 7) != 0) {
        const int r = n & 7;
        carry = AddLowColumns(op, xp, yp, r);
        xp -= r;
        yp -= r;
        op -= r;
        n -= r;
    }
    for (; (n & 31) != 0; n -= 8) {
        xp -= 8;
        yp -= 8;
        op -= 8;
        AddEight(op, xp, yp, &carry);
    }
    if (n > 0) {
        carry = Blocks(op, xp, yp, n / 32, carry);
    }
    return carry;
}

} // namespace

unsigned DecNumAddColumnsPortable(char *op, const char *xp, const char *yp, int n)
{
    return AddColumnsAround<AddBlocksPortable>(op, xp, yp, n);
}

#if DECNUM_AVX2

/*
 * r -= m, 32 columns a block: the column differences d (-9 to 9) first;
 * a column borrows if d < 0 and passes a borrow on if d == 0.  Then each
 * column takes its borrow and a negative digit gets 10 back.
 */
DUZEROR_TARGET_AVX2 int DecNumSubBlocksAvx2(char *rp, const char *mp, int blocks, int borrow)
{
    const __m256i zero = _mm256_setzero_si256();
    unsigned b = (unsigned) borrow;
    for (; blocks > 0; --blocks) {
        rp -= 32;
        mp -= 32;
        __m256i d = _mm256_sub_epi8(_mm256_loadu_si256((const __m256i *) rp),
                                    _mm256_loadu_si256((const __m256i *) mp));
        const __m256i dc = Reverse(d);
        const uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, dc));
        const uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(dc, zero));
        d = _mm256_add_epi8(d, Spread<true>(CarriesIn(gen, pass, &b)));  /* -1 where borrowed */
        d = _mm256_add_epi8(d, _mm256_and_si256(_mm256_cmpgt_epi8(zero, d), _mm256_set1_epi8(10)));
        _mm256_storeu_si256((__m256i *) rp, _mm256_add_epi8(d, _mm256_set1_epi8('0')));
    }
    return (int) b;
}

namespace {

/*
 * out = x + y, 32 columns a block: the column sums s (as ASCII, '0' to
 * '0' + 18) first; a column carries if s > '9' and passes a carry on if
 * s == '9'.  Then each column takes its carry and a sum above '9' gives
 * 10 away.
 */
DUZEROR_TARGET_AVX2 unsigned AddBlocksAvx2(char *op, const char *xp, const char *yp, int blocks,
                                        unsigned carry)
{
    const __m256i nine = _mm256_set1_epi8('9');
    unsigned c = carry;
    for (; blocks > 0; --blocks) {
        xp -= 32;
        yp -= 32;
        op -= 32;
        __m256i s = _mm256_sub_epi8(
            _mm256_add_epi8(_mm256_loadu_si256((const __m256i *) xp),
                            _mm256_loadu_si256((const __m256i *) yp)),
            _mm256_set1_epi8('0'));
        const __m256i sc = Reverse(s);
        const uint32_t gen = (uint32_t) _mm256_movemask_epi8(_mm256_cmpgt_epi8(sc, nine));
        const uint32_t pass = (uint32_t) _mm256_movemask_epi8(_mm256_cmpeq_epi8(sc, nine));
        s = _mm256_sub_epi8(s, Spread<true>(CarriesIn(gen, pass, &c)));  /* +1 where carried */
        s = _mm256_sub_epi8(s, _mm256_and_si256(_mm256_cmpgt_epi8(s, nine), _mm256_set1_epi8(10)));
        _mm256_storeu_si256((__m256i *) op, s);
    }
    return c;
}

} // namespace

DUZEROR_TARGET_AVX2 unsigned DecNumAddColumnsAvx2(char *op, const char *xp, const char *yp, int n)
{
    return AddColumnsAround<AddBlocksAvx2>(op, xp, yp, n);
}

#endif /* DECNUM_AVX2 */

void DecNumSubRuns(char *r, int lr, const char *m, int lm)
{
    char *rp = r + lr;
    const char *mp = m + lm;
    int n = lm;
    int borrow = 0;

    if (n >= 32) {
        borrow = DECNUM_KERNEL(subBlocks)(rp, mp, n / 32, 0);
        rp -= n & ~31;
        mp -= n & ~31;
        n &= 31;
    }
    for (; n >= 8; n -= 8) {
        rp -= 8;
        mp -= 8;
        borrow = SubEight(rp, mp, borrow);
    }
    while (n > 0) {
        --rp;
        --mp;
        --n;
        const int d = (*rp - '0') - (*mp - '0') - borrow;
        borrow = d < 0;
        *rp = (char) ('0' + (borrow ? d + 10 : d));
    }
    /* A borrow out runs on through the digits of r in front: each zero
     * becomes 9 until a digit can be lowered. */
    while (borrow && rp > r) {
        --rp;
        if (*rp == '0') {
            *rp = '9';
        } else {
            --*rp;
            borrow = 0;
        }
    }
}
