/*
 * decnum.cpp --
 *
 *	Parsing, comparison and schoolbook arithmetic on DecNum magnitudes.
 */

#include "decnum/decnum.h"

#include <assert.h>
#include <string.h>

namespace {

const int kCap = DECNUM_MAX_DIGITS;

inline int Clamp(int c) { return (c > 0) - (c < 0); }

/* Three-way comparison of two digit strings in normal form. */
inline int CompareDigits(const char *a, int la, const char *b, int lb)
{
    if (la != lb) {
        return la < lb ? -1 : 1;
    }
    return Clamp(memcmp(a, b, (size_t) la));
}

/* Copies `n` digits to out and terminates them. */
inline void Store(DecNum *out, const char *src, int n)
{
    memmove(out->digits, src, (size_t) n);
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

/*
 * Eight digits as one word, the least significant digit in the low byte,
 * so that a carry out of one byte runs into the next more significant one.
 */
inline uint64_t LoadDigits(const char *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);   /* least significant digit in the low byte */
#endif
    return v;
}

inline void StoreDigits(char *p, uint64_t v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    memcpy(p, &v, 8);
}

const uint64_t kOnes = 0x0101010101010101ull;

/*
 * Adds two words of eight digit values (0 to 9 a byte) and a carry of 0 or
 * 1, as decimal: with a bias of 246 a byte, a byte overflows into its
 * neighbour exactly when its decimal digit carries; a byte that did not
 * carry is then lowered by the bias again.  Returns the eight sum digits
 * as ASCII and sets *carry to the carry out of the top digit.
 */
inline uint64_t AddEight(uint64_t x, uint64_t y, int *carry)
{
    uint64_t s;
    *carry = __builtin_add_overflow(x + y, 0xF6 * kOnes + (uint64_t) *carry, &s);
    s -= ((s >> 7) & kOnes) * 0xF6;
    return s + '0' * kOnes;
}

/*
 * Subtracts the digit run m (lm digits) from the digit run r (lr digits),
 * right-aligned, in place.  The caller guarantees lr >= lm and r >= m as
 * numbers.  Eight digits go at a time, as r + (9 - m) + 1: the decimal
 * carry of that sum is the absence of a borrow.
 */
void SubInPlace(char *r, int lr, const char *m, int lm)
{
    char *rp = r + lr;
    const char *mp = m + lm;
    int n = lm;
    int borrow = 0;

    while (n >= 8) {
        rp -= 8;
        mp -= 8;
        n -= 8;
        int carry = 1 - borrow;
        StoreDigits(rp, AddEight(LoadDigits(rp) - '0' * kOnes,
                                 '9' * kOnes - LoadDigits(mp), &carry));
        borrow = 1 - carry;
    }
    while (n > 0) {
        --rp;
        --mp;
        --n;
        int d = (*rp - '0') - (*mp - '0') - borrow;
        borrow = d < 0;
        *rp = (char) ('0' + (borrow ? d + 10 : d));
    }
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

/*
 * Writes the sum of the digit runs x (lx digits) and y (ly digits), with
 * lx >= ly, so that it ends just before `end`, and returns its length (lx
 * or lx + 1).  The caller leaves room for lx + 1 digits before `end`; the
 * runs may overlap that room only if they lie at or after `end`.
 */
int AddRuns(char *end, const char *x, int lx, const char *y, int ly)
{
    const char *xp = x + lx;
    const char *yp = y + ly;
    char *op = end;
    int n = ly;
    int carry = 0;

    while (n >= 8) {
        xp -= 8;
        yp -= 8;
        op -= 8;
        n -= 8;
        StoreDigits(op, AddEight(LoadDigits(xp) - '0' * kOnes,
                                 LoadDigits(yp) - '0' * kOnes, &carry));
    }
    while (n > 0) {
        --xp;
        --yp;
        --n;
        int d = (*xp - '0') + (*yp - '0') + carry;
        carry = d >= 10;
        *--op = (char) ('0' + (carry ? d - 10 : d));
    }
    /* The digits of x beyond y: the carry runs through its nines. */
    int rest = lx - ly;
    while (carry && rest > 0) {
        --xp;
        --rest;
        if (*xp == '9') {
            *--op = '0';
        } else {
            *--op = (char) (*xp + 1);
            carry = 0;
        }
    }
    op -= rest;
    memmove(op, xp - rest, (size_t) rest);
    if (carry) {
        *--op = '1';
    }
    return (int) (end - op);
}

} // namespace

int DecNumParse(const char *text, DecNum *out)
{
    if (text == nullptr || out == nullptr || text[0] == '\0') {
        return 1;
    }
    int negative = (text[0] == '-');
    const char *p = text;
    if (*p == '-' || *p == '+') {
        ++p;
    }
    if (*p == '\0') {
        return 1;               /* a lone sign is not a number */
    }
    while (p[0] == '0' && p[1] != '\0') {
        ++p;
    }
    if (p[0] == '0') {
        negative = 0;           /* -0, -000: plain zero */
    }
    /*
     * Every remaining byte must be a digit.  The length comes first so
     * that the test runs over a counted range, which the compiler turns
     * into whole-vector compares.
     */
    const size_t n = strlen(p);
    if (n > (size_t) kCap) {
        return 1;
    }
    unsigned bad = 0;
    for (size_t i = 0; i < n; ++i) {
        bad |= (unsigned char) ((unsigned char) p[i] - '0') > 9;
    }
    if (bad != 0) {
        return 1;
    }
    memcpy(out->digits, p, n + 1);
    out->len = (int32_t) n;
    out->negative = negative;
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
    int n = AddRuns(buf + kCap + 1, x->digits, x->len, y->digits, y->len);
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
        SubInPlace(buf, a->len, b->digits, b->len);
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
     * Column sums of the digit products, least significant column first,
     * with one carry pass at the end.  A column adds at most min(la, lb)
     * products of at most 81, and min(la, lb) <= 511 when la + lb <= 1023,
     * so 16 bits hold every column.  The longer operand runs in the inner
     * loop, which the compiler vectorises.
     */
    const DecNum *x = a->len >= b->len ? a : b;
    const DecNum *y = a->len >= b->len ? b : a;
    const int lx = x->len;
    const int ly = y->len;
    const int lp = lx + ly;
    uint16_t xv[kCap];
    uint16_t col[kCap + 1];

    for (int i = 0; i < lx; ++i) {
        xv[i] = (uint16_t) (x->digits[lx - 1 - i] - '0');
    }
    memset(col, 0, sizeof(col[0]) * (size_t) lp);
    for (int j = 0; j < ly; ++j) {
        const uint16_t d = (uint16_t) (y->digits[ly - 1 - j] - '0');
        if (d == 0) {
            continue;
        }
        uint16_t *c = col + j;
        for (int i = 0; i < lx; ++i) {
            c[i] = (uint16_t) (c[i] + xv[i] * d);
        }
    }

    char buf[kCap + 1];
    uint32_t carry = 0;
    for (int k = 0; k < lp; ++k) {
        uint32_t t = col[k] + carry;
        carry = t / 10;
        buf[lp - 1 - k] = (char) ('0' + (t - carry * 10));
    }
    /* The product has lp or lp - 1 digits; the carry is used up. */
    const char *p = buf;
    int n = lp;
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
    /*
     * The divisor's multiples 1 to 9, made once by repeated addition.  A
     * row holds 1024 digits with no terminator (the lengths are kept
     * apart), one more than a record, so nine times a divisor of 1023
     * digits fits as well.
     */
    const int lb = b->len;
    char room[10][kCap + 1];
    const char *mult[10];
    int mlen[10];
    mult[1] = b->digits;
    mlen[1] = lb;
    for (int k = 2; k <= 9; ++k) {
        mlen[k] = AddRuns(room[k] + kCap + 1, mult[k - 1], mlen[k - 1], b->digits, lb);
        mult[k] = room[k] + kCap + 1 - mlen[k];
    }

    /*
     * The remainder is the window rem[rs, re) of digits brought down and
     * not yet used up, in normal form; an empty window is zero.  Each
     * dividend digit is appended at re, and leading zeros are dropped by
     * moving rs, so nothing is ever shifted.
     */
    char rem[kCap + 1];
    int rs = 0;
    int re = 0;
    char quot[kCap + 1];
    int qlen = 0;

    for (int pos = 0; pos < a->len; ++pos) {
        const char c = a->digits[pos];
        if (rs == re && c == '0') {
            quot[qlen++] = '0';
            continue;
        }
        rem[re++] = c;
        const int lr = re - rs;
        if (CompareDigits(rem + rs, lr, b->digits, lb) < 0) {
            quot[qlen++] = '0';
            continue;
        }
        /* The largest multiple not above the remainder: binary search. */
        int lo = 1;
        int hi = 9;
        while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            if (CompareDigits(mult[mid], mlen[mid], rem + rs, lr) <= 0) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        quot[qlen++] = (char) ('0' + lo);
        SubInPlace(rem + rs, lr, mult[lo], mlen[lo]);
        while (rs < re && rem[rs] == '0') {
            ++rs;
        }
    }
    const char *p = quot;
    int n = qlen;
    SkipZeros(&p, &n);
    Store(out, p, n);
}
