#pragma once

// The visualizer's 512-value real FFT in packed form, scaled by 1/512:
// with X_k = sum over n of x_n * e^(2*pi*i*n*k/512),
//   x[0] = X_0 / 512, x[1] = X_256 / 512 (both real),
//   x[2k], x[2k+1] = real and imaginary part of X_k / 512 for k = 1 ... 255.
// Computed as a 256-point complex FFT of the values taken in pairs and the
// split step that separates the even and odd halves.
class SpectrumFft {
public:
    static constexpr int Size = 512;

    SpectrumFft() = delete;

    static void Transform(float (&values)[Size]);
};
