// WebP through libwebp, straight into premultiplied B, G, R, A.
#include <webp/decode.h>

#include "image/image_formats.h"

namespace qz::ui::image_detail {

DecodedImage DecodeWebp(const std::uint8_t* data, std::size_t size) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return {};
  if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return {};
  if (config.input.has_animation) return {};
  DecodedImage image =
      AllocateImage(static_cast<std::uint64_t>(config.input.width), static_cast<std::uint64_t>(config.input.height));
  if (image.Empty()) return {};
  config.output.colorspace = MODE_bgrA;  // premultiplied
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.pixels.data();
  config.output.u.RGBA.stride = image.width * 4;
  config.output.u.RGBA.size = image.pixels.size();
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return {};
  return image;
}

}  // namespace qz::ui::image_detail
