// The image codec against libpng and libjpeg-turbo called directly, to the
// same premultiplied B, G, R, A pixels, on a 1920 x 1080 picture.
#include <benchmark/benchmark.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/image_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photo-like picture: smooth gradients with some fine noise, opaque.
const Bytes& Picture() {
  static const Bytes pixels = [] {
    Bytes p(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 29);
        std::uint8_t* px = &p[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        px[0] = static_cast<std::uint8_t>((x * 255 / kWidth + noise) & 0xFF);
        px[1] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01 + y * 0.02));
        px[2] = static_cast<std::uint8_t>((y * 255 / kHeight + noise) & 0xFF);
        px[3] = 255;
      }
    }
    return p;
  }();
  return pixels;
}

const Bytes& Encoded(qz::ui::ImageEncodeFormat format) {
  static Bytes png, jpeg;
  Bytes& out = format == qz::ui::ImageEncodeFormat::Png ? png : jpeg;
  if (out.empty() && !qz::ui::EncodeImage(Picture().data(), kWidth, kHeight, kWidth * 4u, true, format, 90, &out))
    std::abort();
  return out;
}

void Premultiply(Bytes& p) {
  for (std::size_t i = 0; i < p.size(); i += 4) {
    const unsigned a = p[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) p[i + c] = static_cast<std::uint8_t>((p[i + c] * a + 127u) / 255u);
  }
}

void Report(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

void BM_DecodePng_qz(benchmark::State& state) {
  const Bytes& png = Encoded(qz::ui::ImageEncodeFormat::Png);
  for (auto _ : state) benchmark::DoNotOptimize(qz::ui::DecodeImage(png.data(), png.size()));
  Report(state);
}

void BM_DecodePng_libpng(benchmark::State& state) {
  const Bytes& png = Encoded(qz::ui::ImageEncodeFormat::Png);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) std::abort();
    image.format = PNG_FORMAT_BGRA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) std::abort();
    Premultiply(pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  Report(state);
}

void BM_EncodePng_qz(benchmark::State& state) {
  Bytes out;
  for (auto _ : state) {
    if (!qz::ui::EncodeImage(Picture().data(), kWidth, kHeight, kWidth * 4u, false, qz::ui::ImageEncodeFormat::Png, 0,
                             &out))
      std::abort();
  }
  Report(state);
}

void BM_EncodePng_libpng(benchmark::State& state) {
  Bytes out;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGRA;
    // One pass into a buffer of the largest possible size.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, Picture().data(), kWidth * 4, nullptr)) std::abort();
    out.resize(size);
    png_image_free(&image);
  }
  Report(state);
}

void BM_DecodeJpeg_qz(benchmark::State& state) {
  const Bytes& jpeg = Encoded(qz::ui::ImageEncodeFormat::Jpeg);
  for (auto _ : state) benchmark::DoNotOptimize(qz::ui::DecodeImage(jpeg.data(), jpeg.size()));
  Report(state);
}

void BM_DecodeJpeg_libjpeg(benchmark::State& state) {
  const Bytes& jpeg = Encoded(qz::ui::ImageEncodeFormat::Jpeg);
  for (auto _ : state) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    Bytes pixels(static_cast<std::size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 4;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
  Report(state);
}

void BM_EncodeJpeg_qz(benchmark::State& state) {
  Bytes out;
  for (auto _ : state) {
    if (!qz::ui::EncodeImage(Picture().data(), kWidth, kHeight, kWidth * 4u, false, qz::ui::ImageEncodeFormat::Jpeg, 90,
                             &out))
      std::abort();
  }
  Report(state);
}

void BM_EncodeJpeg_libjpeg(benchmark::State& state) {
  for (auto _ : state) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(Picture().data() + static_cast<std::size_t>(info.next_scanline) * kWidth * 4);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state);
}

BENCHMARK(BM_DecodePng_qz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng_libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_qz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg_qz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg_libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg_qz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg_libjpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
