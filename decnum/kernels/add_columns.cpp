/*
 * add_columns.cpp --
 *
 *	addColumns: the columns that both addends of a sum have, ASCII digit
 *	runs (most significant first), the school method on many digits at
 *	once, right to left.  The n % 8 lowest columns go as one whole word
 *	first, then words of eight, then whole blocks of 32, so that no
 *	single digits are left.  The digit runs around it are add.cpp's.
 *
 *	Portable: a block is four 64-bit words of eight digits, added as
 *	decimal with the bias-246 trick (words.h), in two carry chains.
 *
 *	AVX2: a block is one vector of 32 digits.  The column sums are formed
 *	at once; two bit masks say which columns carry by themselves and
 *	which pass a carry on; one integer addition of the masks ripples every
 *	carry through the passing columns, as the school method's carries run
 *	(CarriesIn); each column then takes its carry.
 */

#include "decnum/kernels.h"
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
