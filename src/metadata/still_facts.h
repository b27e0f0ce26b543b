#pragma once

#include "formats/byte_reader.h"
#include "metadata/capture_facts.h"

namespace lumidrop {

// The capture facts of stills that carry an EXIF block (a TIFF structure) inside a container of
// their own, read with the format layer's walkers and the one TIFF reader. Each gives what it
// could read; a damaged file gives nothing.

// HEIF, HEIC and AVIF: the item of type "Exif", found through the meta box's item information
// (iinf) and item locations (iloc).
CaptureFacts ReadHeifFacts(const ByteSource& file);
// Canon CR3: the TIFF blocks CMT1 (IFD0: maker, model) and CMT2 (the Exif IFD: dates) in the
// movie box's Canon box.
CaptureFacts ReadCr3Facts(const ByteSource& file);
// WebP: its EXIF chunk.
CaptureFacts ReadWebpFacts(const ByteSource& file);
// PNG: its eXIf chunk.
CaptureFacts ReadPngFacts(const ByteSource& file);
// Fujifilm RAF: the EXIF block of the JPEG preview its header points to.
CaptureFacts ReadRafFacts(const ByteSource& file);
// Minolta MRW: the TIFF structure of its TTW block.
CaptureFacts ReadMrwFacts(const ByteSource& file);
// Sigma X3F: the properties section (TIME, the camera's local time as seconds since 1970;
// CAMMANUF and CAMMODEL), else the EXIF block of a JPEG preview section.
CaptureFacts ReadX3fFacts(const ByteSource& file);

}  // namespace lumidrop
