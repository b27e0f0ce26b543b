/*
 * Builds a scan script, then has libjpeg compress one grey row repeated over the full height with
 * it, into memory. The script decides how many scans the file gets; the picture itself adds almost
 * nothing.
 */
#include "support/many_scan_jpeg.h"

#include <cstdio>
// clang-format off: jpeglib.h needs the standard types first
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <stdexcept>

namespace lumidrop::testing {

std::vector<std::uint8_t> MakeManyScanJpeg(int width, int height, int scans) {
  // The upper bound is one DC scan plus 8 bit steps for each of 63 AC coefficients: 505.
  if (scans < 2 || scans > 1 + 63 * 8)
    throw std::invalid_argument("scan count out of range");
  std::vector<jpeg_scan_info> script;
  script.push_back({1, {0}, 0, 0, 0, 0});
  // Both loops stop at the wanted count: for 10 scans, the DC scan, coefficient 1 at Al 7 down to
  // 0, and coefficient 2 at Al 7.
  for (int k = 1; k <= 63 && static_cast<int>(script.size()) < scans; ++k) {
    // First the coefficient's high bits (Al 7), then one bit more in each refinement.
    for (int al = 7; al >= 0 && static_cast<int>(script.size()) < scans; --al)
      script.push_back({1, {0}, k, k, al == 7 ? 0 : al + 1, al});
  }

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  // Set after jpeg_set_defaults, which clears any scan script. libjpeg keeps just the pointer, so
  // script must outlive the compression.
  info.scan_info = script.data();
  info.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Buffer and size are final only after jpeg_finish_compress; the memory came from malloc inside
  // libjpeg and is freed here.
  std::vector<std::uint8_t> jpeg(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return jpeg;
}

}  // namespace lumidrop::testing
