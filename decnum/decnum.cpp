/*
 * decnum.cpp --
 *
 *	Parsing, comparison and schoolbook arithmetic on DecNum magnitudes.
 */

#include "decnum/decnum.h"
#include "decnum/kernels.h"

#include <assert.h>
#include <string.h>

namespace {

const int kCap = DECNUM_MAX_DIGITS;
/* Zeros kept on either side of the division's runs, for whole blocks. */
const int kPad = 32;

inline int Clamp(int c) { return (c > 0) - (c < 0); }

/* Three-way comparison of two digit strings in normal form. */
inline int CompareDigits(const char *a, int la, const char *b, int lb)
{
    if (la != lb) {
        return la < lb ? -1 : 1;
    }
    return Clamp(memcmp(a, b, (size_t) la));
}

/*
 * Copies `n` digits to out and terminates them.  The source is never out
 * itself.  Short runs are copied in line: a library call costs more than
 * the copy of a few digits.
 */
inline void Store(DecNum *out, const char *src, int n)
{
    if (n <= 16) {
        for (int i = 0; i < n; ++i) {
            out->digits[i] = src[i];
        }
    } else {
        memcpy(out->digits, src, (size_t) n);
    }
    out->digits[n] = '\0';
    out->len = n;
}

/* Drops leading zeros of a digit run, keeping at least one digit. */
inline void SkipZeros(const char **p, int *n)
{
    while (*n > 1 && **p == '0') {
        ++*p;
        --*n;
    }
}

/* The value of the n (at most 3) digits at p. */
inline int Lead(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

int DecNumParse(const char *text, DecNum *out)
{
    if (text == nullptr) {
        return 1;
    }
    return DecNumParseBytes(text, strlen(text), out);
}

int DecNumParseBytes(const char *text, size_t length, DecNum *out)
{
    if (text == nullptr || out == nullptr || length == 0) {
        return 1;
    }
    const char *p = text;
    const char *end = text + length;
    const int negative = (*p == '-');
    if (*p == '-' || *p == '+') {
        if (++p == end) {
            return 1;           /* a lone sign is not a number */
        }
    }
    while (*p == '0' && p + 1 < end) {
        ++p;
    }
    const size_t n = (size_t) (end - p);
    if (n > (size_t) kCap) {
        return 1;
    }
    /*
     * Every remaining byte must be a digit, a NUL byte included.  For a
     * long text: the largest of the bytes' distances above '0', taken as
     * bytes, is at most 9, byte-wide over a counted range, so that the
     * compiler runs it on whole vectors.
     */
    if (n <= 16) {
        /* Short texts, the common case: a plain loop, no vector set-up,
         * and the copy in line, cheaper than a call. */
        for (size_t i = 0; i < n; ++i) {
            if ((uint8_t) (p[i] - '0') > 9) {
                return 1;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            out->digits[i] = p[i];
        }
    } else {
        uint8_t worst = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t d = (uint8_t) (p[i] - '0');
            worst = d > worst ? d : worst;
        }
        if (worst > 9) {
            return 1;
        }
        memcpy(out->digits, p, n);
    }
    out->digits[n] = '\0';
    out->len = (int32_t) n;
    out->negative = negative && *p != '0';   /* -0, -000: plain zero */
    return 0;
}

int DecNumCompare(const DecNum *a, const DecNum *b)
{
    if (a->negative && !b->negative) {
        return -1;
    }
    if (!a->negative && b->negative) {
        return 1;
    }
    int c = CompareDigits(a->digits, a->len, b->digits, b->len);
    return a->negative ? -c : c;
}

int DecNumCompareMag(const DecNum *a, const DecNum *b)
{
    return CompareDigits(a->digits, a->len, b->digits, b->len);
}

void DecNumAddMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    char buf[kCap + 2];
    int n = DecNumAddRuns(buf + kCap + 1, x->digits, x->len, y->digits, y->len);
    const char *p = buf + kCap + 1 - n;
    if (n > kCap) {
        /* Broken precondition: keep the low 1023 digits, in normal form. */
        assert(!"DecNumAddMag: sum longer than 1023 digits");
        p += n - kCap;
        n = kCap;
        SkipZeros(&p, &n);
    }
    Store(out, p, n);
}

void DecNumSubMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    assert(DecNumCompareMag(a, b) >= 0);
    char buf[kCap + 1];
    memcpy(buf, a->digits, (size_t) a->len);
    if (b->len <= a->len) {
        DecNumSubRuns(buf, a->len, b->digits, b->len);
    }
    const char *p = buf;
    int n = a->len;
    SkipZeros(&p, &n);
    Store(out, p, n);
}

void DecNumMulMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    if (a->len + b->len > kCap) {
        assert(!"DecNumMulMag: operands longer than 1023 digits together");
        Store(out, "0", 1);
        return;
    }
    if (a->digits[0] == '0' || b->digits[0] == '0') {
        Store(out, "0", 1);
        return;
    }
    /*
     * Column sums of the digit products, least significant column first
     * (DecNumMulColumns), then one carry pass.  A column adds at most
     * min(la, lb) products of at most 81, and min(la, lb) <= 511 when
     * la + lb <= 1023, so 16 bits hold every column.
     */
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    const int lx = x->len;
    const int ly = y->len;
    const int lp = lx + ly;
    if (ly == 1) {
        /* A one-digit multiplier: one row of the school method, right to
         * left with a carry, and no columns to set up. */
        const uint32_t d = (uint32_t) (y->digits[0] - '0');
        char row[kCap + 1];
        uint32_t carry = 0;
        for (int i = lx - 1; i >= 0; --i) {
            const uint32_t t = (uint32_t) (x->digits[i] - '0') * d + carry;
            carry = t / 10;
            row[i + 1] = (char) ('0' + (t - carry * 10));
        }
        row[0] = (char) ('0' + carry);
        const char *p = row;
        int n = lx + 1;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }
    uint8_t xv[kCap];
    uint8_t yv[kCap];
    uint16_t col[kCap + 1 + 16];   /* 16 columns of scratch at the end */

    for (int i = 0; i < lx; ++i) {
        xv[i] = (uint8_t) (x->digits[lx - 1 - i] - '0');
    }
    for (int j = 0; j < ly; ++j) {
        yv[j] = (uint8_t) (y->digits[ly - 1 - j] - '0');
    }
    DecNumMulColumns(xv, lx, yv, ly, col);

    /*
     * The carry pass, in four chains run side by side: each quarter of
     * the columns is carried on its own from a carry of zero, so that the
     * processor overlaps the four divisions by ten instead of waiting on
     * one.  Then each quarter's carry out is added into the next quarter
     * from its lowest digit up, running on as far as it carries.  The
     * digits go into buf right-aligned at 4q, column k at 4q - 1 - k.
     */
    const int q = (lp + 3) / 4;
    for (int k = lp; k < 4 * q; ++k) {
        col[k] = 0;
    }
    char buf[kCap + 1 + 3];
    char *const top = buf + 4 * q - 1;     /* column 0 */
    uint32_t carry[4] = {0, 0, 0, 0};
    for (int i = 0; i < q; ++i) {
        for (int c = 0; c < 4; ++c) {
            const int k = c * q + i;
            const uint32_t t = col[k] + carry[c];
            carry[c] = t / 10;
            top[-k] = (char) ('0' + (t - carry[c] * 10));
        }
    }
    for (int c = 0; c < 3; ++c) {
        uint32_t r = carry[c];
        for (char *d = top - (c + 1) * q; r != 0; --d) {
            const uint32_t t = (uint32_t) (*d - '0') + r;
            r = t / 10;
            *d = (char) ('0' + (t - r * 10));
        }
    }
    /* The product has lp or lp - 1 digits; the carries are used up. */
    const char *p = buf;
    int n = 4 * q;
    SkipZeros(&p, &n);
    Store(out, p, n);
}

void DecNumDivMag(const DecNum *a, const DecNum *b, DecNum *out)
{
    if (b->len == 0 || b->digits[0] == '0') {
        assert(!"DecNumDivMag: division by zero");
        Store(out, "0", 1);
        return;
    }
    if (b->len == 1) {
        /*
         * Short division by a one-digit divisor d: the remainder is a
         * single digit, each dividend digit brought down makes it at most
         * two, and the quotient digit is their quotient by d, taken as a
         * multiplication by a reciprocal (exact here, see below).
         */
        const uint32_t d = (uint32_t) (b->digits[0] - '0');
        const uint64_t inv = ((1ull << 32) + d - 1) / d;
        char quot[kCap + 1];
        uint32_t r = 0;
        for (int i = 0; i < a->len; ++i) {
            const uint32_t t = r * 10 + (uint32_t) (a->digits[i] - '0');
            const uint32_t q = (uint32_t) ((t * inv) >> 32);
            r = t - q * d;
            quot[i] = (char) ('0' + q);
        }
        const char *p = quot;
        int n = a->len;
        SkipZeros(&p, &n);
        Store(out, p, n);
        return;
    }

    if (b->len <= 127) {
        /* A divisor that fits sixteen words with its remainder. */
        char quot[kCap + 1];
        if (DecNumDivWindow(a->digits, a->len, b->digits, b->len, quot)) {
            const char *p = quot;
            int n = a->len;
            SkipZeros(&p, &n);
            Store(out, p, n);
            return;
        }
    }

    /*
     * The divisor's multiples 1 to 9, made once by repeated addition.  A
     * row holds 1024 digits with no terminator (the lengths are kept
     * apart), one more than a record, so nine times a divisor of 1023
     * digits fits as well.
     */
    const int lb = b->len;
    const int kRow = kPad + kCap + 1 + kPad;
    char room[10][kRow];
    const char *mult[10];
    int mlen[10];
    mult[0] = b->digits;
    mlen[0] = lb;
    for (int k = 1; k <= 9; ++k) {
        /* Row 1 is the divisor itself; kPad zeros go on either side. */
        char *end = room[k] + kRow - kPad;
        mlen[k] = DecNumAddRuns(end, mult[k - 1], mlen[k - 1],
                                k == 1 ? "0" : b->digits, k == 1 ? 1 : lb);
        mult[k] = end - mlen[k];
        memset(end - mlen[k] - kPad, '0', kPad);
        memset(end, '0', kPad);
    }

    /*
     * Each quotient digit is estimated from the leading digits, as by
     * hand: the divisor's first t = min(lb, 2) digits D against as many
     * leading digits of the remainder R as reach the same place (t or
     * t + 1, so never more than three).  The true digit lies between
     * R / (D + 1) and R / D; when the divisor has no more digits than t,
     * R / D is exact.  R is below 10 (D + 1), so with D of two digits
     * (D >= 10) the two bounds differ by R / (D (D + 1)) < 1: by at most
     * one, and mostly not at all; only then does one comparison with a
     * multiple decide.
     */
    const int t = lb < 2 ? lb : 2;
    const uint32_t lead = (uint32_t) Lead(b->digits, t);
    const bool exact = (lb == t);
    /*
     * R / D and R / (D + 1) as a multiplication and a shift: with
     * M = ceil(2^32 / D), R * M / 2^32 exceeds R / D by less than
     * R / 2^32 < 2^-22, while R / D falls short of the next integer by at
     * least 1 / D > 2^-7; so the floor is exact for R < 10^3, D < 10^2.
     */
    const uint64_t inv = ((1ull << 32) + lead - 1) / lead;
    const uint64_t invNext = ((1ull << 32) + lead) / (lead + 1);

    /*
     * The remainder is the window rem[rs, re) of digits brought down and
     * not yet used up, in normal form; an empty window is zero.  The
     * dividend is copied in whole, so that bringing down its next digit
     * is moving re by one, and leading zeros are dropped by moving rs:
     * nothing is ever shifted.  The remainder stays below the divisor
     * between steps, so it has at most lb + 1 digits here.
     *
     * A long multiple is subtracted in blocks of 32 columns laid on fixed
     * places of rem (multiples of 32 from its start), over the whole
     * window as a borrow may run to its top digit, with the multiple
     * read shifted to line up with re; the zeros on either side of the
     * multiple subtract nothing, from the zeros left of the window or
     * from dividend digits not brought down yet.  Each block is thus
     * stored where the next step loads it again, which the processor
     * forwards at once; blocks that moved by one digit a step would each
     * wait for the previous step's stores to reach the cache.  (With
     * the AVX2 kernels; the portable ones take the run as it is.)
     */
    alignas(32) char remRoom[kPad + kCap + 1 + kPad];
    char *rem = remRoom + kPad;
    memset(remRoom, '0', kPad);     /* and the window leaves zeros behind */
    memcpy(rem, a->digits, (size_t) a->len);
    memset(rem + a->len, '0', kPad + 1);
    int rs = 0;
    char quot[kCap + 1];
    int qlen = 0;
    /* The portable kernels do better on runs cut to the digit, in words
     * of eight. */
    const bool wholeBlocks = DecNumSimdActive() != 0;

    for (int pos = 0; pos < a->len; ++pos) {
        const int re = pos + 1;
        if (rs == pos && rem[pos] == '0') {
            rs = re;            /* still zero */
            quot[qlen++] = '0';
            continue;
        }
        const int lr = re - rs;
        if (lr < lb) {
            quot[qlen++] = '0';
            continue;
        }
        /* t digits, and one more when the remainder is a digit longer
         * than the divisor, chosen without a branch (the digit after the
         * window is read and not used otherwise). */
        const int extra = lr - lb;
        const uint32_t r4 = (uint32_t) Lead(rem + rs, t);
        const uint32_t next = (uint32_t) (rem[rs + t] - '0');
        const uint64_t r = extra ? r4 * 10 + next : r4;
        int q = (int) ((r * inv) >> 32);
        q = q > 9 ? 9 : q;
        if (!exact && q != (int) ((r * invNext) >> 32)
                && CompareDigits(mult[q], mlen[q], rem + rs, lr) > 0) {
            --q;
        }
        quot[qlen++] = (char) ('0' + q);
        if (q == 0) {
            continue;
        }
        const int lm = mlen[q];
        if (lm >= 24 && wholeBlocks) {
            const int from = rs & ~31;     /* the borrow reaches rs */
            const int to = (re + 31) & ~31;
            DecNumSubBlocks(rem + to, mult[q] + lm + (to - re), (to - from) / 32);
        } else {
            DecNumSubRuns(rem + rs, lr, mult[q], lm);
        }
        while (rs < re && rem[rs] == '0') {
            ++rs;
        }
    }
    const char *p = quot;
    int n = qlen;
    SkipZeros(&p, &n);
    Store(out, p, n);
}
