/*
 * Transforms 512 real samples in place by packing them into 256 complex numbers, running a
 * 256-point FFT on these and then separating the spectra of the even and odd samples. The sine and
 * cosine tables and the bit-reversal order are built on the first call and only read afterwards.
 * Transform works on a local copy, so it can write its results over the input.
 */
#include "SpectrumFft.h"

#include <cmath>
#include <complex>

namespace {

constexpr int kHalf = SpectrumFft::Size / 2;
using Complex = std::complex<float>;

// Twiddles of the positive exponent, computed once in double precision.
struct Twiddles {
    Complex half[kHalf / 2];  // e^(2*pi*i*k/256), k < 128: the 256-point butterflies
    Complex split[kHalf];     // e^(2*pi*i*k/512), k < 256: the split step
    int bitReversed[kHalf];

    Twiddles() {
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < kHalf / 2; ++k)
            half[k] = Complex(static_cast<float>(std::cos(2 * pi * k / kHalf)),
                              static_cast<float>(std::sin(2 * pi * k / kHalf)));
        for (int k = 0; k < kHalf; ++k)
            split[k] = Complex(static_cast<float>(std::cos(2 * pi * k / SpectrumFft::Size)),
                               static_cast<float>(std::sin(2 * pi * k / SpectrumFft::Size)));
        for (int i = 0; i < kHalf; ++i) {
            int reversed = 0;
            // Bit 0 maps to bit 7, bit 1 to bit 6 and so on: i = 1 gives 128, i = 3 gives 192.
            for (int bit = 1, mirror = kHalf / 2; bit < kHalf; bit <<= 1, mirror >>= 1)
                if (i & bit)
                    reversed |= mirror;
            bitReversed[i] = reversed;
        }
    }
};

const Twiddles& GetTwiddles() {
    static const Twiddles twiddles;
    return twiddles;
}

void ComplexFft256(Complex (&z)[kHalf], const Twiddles& twiddles) {
    for (int i = 0; i < kHalf; ++i) {
        int j = twiddles.bitReversed[i];
        // Swaps each pair once; without the test the later visit to j would undo the swap.
        if (j > i)
            std::swap(z[i], z[j]);
    }
    for (int length = 2; length <= kHalf; length <<= 1) {
        // Lets one table serve every stage: at length 8 the stride is 32, so k = 1 reads half[32],
        // which is e^(2*pi*i/8).
        int stride = kHalf / length;
        for (int start = 0; start < kHalf; start += length) {
            for (int k = 0; k < length / 2; ++k) {
                Complex odd = z[start + k + length / 2] * twiddles.half[k * stride];
                Complex even = z[start + k];
                z[start + k] = even + odd;
                z[start + k + length / 2] = even - odd;
            }
        }
    }
}

} // namespace

void SpectrumFft::Transform(float (&values)[Size]) {
    const Twiddles& twiddles = GetTwiddles();
    Complex z[kHalf];
    for (int n = 0; n < kHalf; ++n)
        z[n] = Complex(values[2 * n], values[2 * n + 1]);
    ComplexFft256(z, twiddles);

    const float scale = 1.0f / Size;
    // z[0] holds the sum of the even samples as its real part and that of the odd ones as its
    // imaginary part. Their sum is bin 0 and their difference bin 256.
    values[0] = (z[0].real() + z[0].imag()) * scale;
    values[1] = (z[0].real() - z[0].imag()) * scale;
    for (int k = 1; k < kHalf; ++k) {
        // z is only read in this loop, so z[256 - k] is still the FFT's value; k = 128 is its own
        // mirror.
        Complex mirror = std::conj(z[kHalf - k]);
        Complex even = (z[k] + mirror) * 0.5f;
        Complex odd = (z[k] - mirror) * Complex(0.0f, -0.5f);  // divided by 2i
        Complex bin = (even + twiddles.split[k] * odd) * scale;
        values[2 * k] = bin.real();
        values[2 * k + 1] = bin.imag();
    }
}
