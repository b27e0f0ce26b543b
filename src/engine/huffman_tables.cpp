#include "engine/huffman_tables.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>

namespace lumidrop {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back here.
// Warnings count as errors too, so that a damaged picture is never rewritten.
struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->back, 1);
}

void WarningsJumpBack(j_common_ptr codec, int level) {
  if (level < 0)
    JumpBack(codec);
}

// The codec work, in a function of its own that holds no C++ object with a destructor across
// the jump.
bool Rewrite(std::span<const unsigned char> jpeg, unsigned char** out, unsigned long* outSize) {
  jpeg_decompress_struct in{};
  jpeg_compress_struct dest{};
  JumpingErrors inErrors{}, destErrors{};
  in.err = jpeg_std_error(&inErrors.manager);
  inErrors.manager.error_exit = JumpBack;
  inErrors.manager.emit_message = WarningsJumpBack;
  dest.err = jpeg_std_error(&destErrors.manager);
  destErrors.manager.error_exit = JumpBack;
  destErrors.manager.emit_message = WarningsJumpBack;
  volatile bool inCreated = false, destCreated = false;
  if (setjmp(inErrors.back) || setjmp(destErrors.back)) {
    if (destCreated)
      jpeg_destroy_compress(&dest);
    if (inCreated)
      jpeg_destroy_decompress(&in);
    return false;
  }
  jpeg_create_decompress(&in);
  inCreated = true;
  jpeg_create_compress(&dest);
  destCreated = true;
  jpeg_mem_src(&in, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_save_markers(&in, JPEG_COM, 0xFFFF);
  for (int m = 0; m < 16; ++m) jpeg_save_markers(&in, JPEG_APP0 + m, 0xFFFF);
  jpeg_read_header(&in, TRUE);
  if (in.progressive_mode) {
    jpeg_destroy_compress(&dest);
    jpeg_destroy_decompress(&in);
    return false;  // only baseline pictures are rewritten here
  }
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
  jpeg_copy_critical_parameters(&in, &dest);
  dest.optimize_coding = TRUE;
  // Every marker is copied as it stood, JFIF and Adobe ones included: none is made anew.
  dest.write_JFIF_header = FALSE;
  dest.write_Adobe_marker = FALSE;
  jpeg_mem_dest(&dest, out, outSize);
  jpeg_write_coefficients(&dest, coefficients);
  for (jpeg_saved_marker_ptr marker = in.marker_list; marker; marker = marker->next)
    jpeg_write_marker(&dest, marker->marker, marker->data, marker->data_length);
  jpeg_finish_compress(&dest);
  jpeg_finish_decompress(&in);
  jpeg_destroy_compress(&dest);
  jpeg_destroy_decompress(&in);
  return true;
}

}  // namespace

std::optional<std::vector<unsigned char>> WithOptimizedHuffmanTables(
    std::span<const unsigned char> jpeg) {
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const bool done = Rewrite(jpeg, &out, &outSize);
  std::optional<std::vector<unsigned char>> result;
  if (done && out && outSize > 0)
    result.emplace(out, out + outSize);
  std::free(out);
  return result;
}

}  // namespace lumidrop
