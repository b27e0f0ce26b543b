/*
 * One small RGB picture is taken from an open HEIF file, preferably from an embedded thumbnail, as
 * that spares decoding the full picture. libheif reads through four callbacks that share a
 * FileReader, so the caller needs to pass only a descriptor. ReadHeifTile opens the container,
 * picks a thumbnail or the primary picture, decodes it, copies the rows without padding and scales
 * the result to the wanted edge. Any step that fails gives an empty result, and the owning
 * pointers release what was acquired by then.
 */
#include "engine/choose/heif_tile_reader.h"

#include <libheif/heif.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "base/file_ops.h"

namespace lumidrop {
namespace {

// No phone or camera writes pictures larger than this; a file that claims more is refused.
constexpr int kMaxPictureEdge = 16384;

// The file as libheif reads it: pread at the reader's position, never past the file's size.
struct FileReader {
  int fd = -1;
  std::int64_t size = 0;
  std::int64_t position = 0;
};

std::int64_t Position(void* user) {
  return static_cast<FileReader*>(user)->position;
}

int Read(void* data, size_t size, void* user) {
  auto* reader = static_cast<FileReader*>(user);
  // The sign is tested before the casts, since a negative position would turn into a huge one. In
  // a file of 100 bytes at position 90, a read of 10 passes and a read of 11 is refused.
  if (reader->position < 0 || static_cast<std::uint64_t>(reader->position) + size >
                                  static_cast<std::uint64_t>(reader->size))
    return 1;
  // The position moves only after a full read, so a failed one leaves it where it was.
  if (!ReadFullyAt(reader->fd, data, size, static_cast<std::uint64_t>(reader->position)))
    return 1;
  reader->position += static_cast<std::int64_t>(size);
  return 0;
}

int Seek(std::int64_t position, void* user) {
  auto* reader = static_cast<FileReader*>(user);
  // The end itself is a valid position, though a read of one byte or more from there is refused.
  if (position < 0 || position > reader->size)
    return 1;
  reader->position = position;
  return 0;
}

heif_reader_grow_status WaitForSize(std::int64_t target, void* user) {
  // The file is complete and does not grow, so there is nothing to wait for: a target within the
  // size is reached at once, and one past it is beyond the end.
  return target <= static_cast<FileReader*>(user)->size ? heif_reader_grow_status_size_reached
                                                        : heif_reader_grow_status_size_beyond_eof;
}

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

}  // namespace

std::optional<TilePicture> ReadHeifTile(int fd, int edge) {
  struct stat st;
  // The size bounds the reads and seeks, and it is meaningful as a content length only for a
  // regular file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  // file and reader are declared before the context and so outlive it; libheif keeps calling back
  // through them after the container is opened, when it decodes.
  FileReader file{fd, static_cast<std::int64_t>(st.st_size), 0};
  heif_reader reader{};
  reader.reader_api_version = 1;
  reader.get_position = Position;
  reader.read = Read;
  reader.seek = Seek;
  reader.wait_for_file_size = WaitForSize;
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context)
    return std::nullopt;
  heif_context_set_maximum_image_size_limit(context.get(), kMaxPictureEdge);
  // One thread: the helper's address space is limited, and each thread's stack and heap arena
  // would take from it (a tile needs no parallel decoding).
  heif_context_set_max_decoding_threads(context.get(), 0);
  if (heif_context_read_from_reader(context.get(), &reader, &file, nullptr).code != heif_error_Ok)
    return std::nullopt;
  heif_image_handle* primaryRaw = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primaryRaw).code != heif_error_Ok)
    return std::nullopt;
  // Owned from here on, so the returns below release the handle.
  const Handle primary(primaryRaw);
  // The smallest thumbnail that reaches the edge, else the largest; else the picture itself.
  Handle chosen;
  const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
  if (count > 0) {
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
    for (const heif_item_id id : ids) {
      heif_image_handle* thumbnail = nullptr;
      // A thumbnail that cannot be opened is skipped; if none opens, the primary picture is used.
      if (heif_image_handle_get_thumbnail(primary.get(), id, &thumbnail).code != heif_error_Ok)
        continue;
      Handle candidate(thumbnail);
      const auto longEdge = [](const heif_image_handle* h) {
        return std::max(heif_image_handle_get_width(h), heif_image_handle_get_height(h));
      };
      // For edge 256 and thumbnails of 160, 512 and 320, the first is taken as a start, 512
      // replaces it because 160 is too small, and 320 replaces 512 because it still reaches 256.
      // On equal sizes the earlier one stays.
      if (!chosen ||
          (longEdge(chosen.get()) < edge && longEdge(candidate.get()) > longEdge(chosen.get())) ||
          (longEdge(candidate.get()) >= edge && longEdge(candidate.get()) < longEdge(chosen.get())))
        chosen = std::move(candidate);
    }
  }
  const heif_image_handle* source = chosen ? chosen.get() : primary.get();
  heif_image* decodedRaw = nullptr;
  // Interleaved RGB asks libheif for three bytes per pixel in a single plane, which is the layout
  // the checks and the copy below rely on.
  if (heif_decode_image(source, &decodedRaw, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                        nullptr)
          .code != heif_error_Ok)
    return std::nullopt;
  const std::unique_ptr<heif_image, ImageRelease> decoded(decodedRaw);
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  // A stride shorter than a row of pixels would make the copy read past the row's end.
  if (!plane || width <= 0 || height <= 0 || stride < width * 3)
    return std::nullopt;
  TilePicture picture;
  picture.width = width;
  picture.height = height;
  // The cast comes first so that the product is computed in size_t and not in int.
  picture.rgb.resize(static_cast<size_t>(width) * height * 3);
  // libheif may pad its rows, so they are copied one by one. At width 100 and stride 320, row 2 is
  // read from byte 640 and written at byte 600.
  for (int y = 0; y < height; ++y)
    std::memcpy(picture.rgb.data() + static_cast<size_t>(y) * width * 3,
                plane + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 3);
  // The thumbnail or picture may be larger than the wanted edge, so the final size is settled
  // here.
  return ScaledDown(picture, edge);
}

}  // namespace lumidrop
