#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/card_identity.h"
#include "engine/choose/card_catalogue.h"
#include "engine/choose/tile_picture.h"
#include "engine/run/shot_choice.h"
#include "platform/camera_device.h"
#include "platform/camera_read_in.h"

namespace lumidrop {

// A camera's files as the chooser and --list see a card: grouped into shots folder by folder
// (as the run will group them once read in), small shots left out by the minimum size, dated
// by the camera's file times (the files themselves are not read before they are chosen). Each
// file's path is the camera's own ("/DCIM/100CANON/IMG_0001.JPG").
std::vector<CatalogueShot> CameraShots(const std::vector<CameraFileEntry>& files,
                                       const CatalogueRules& rules);

// The camera's path of one of its files.
std::string CameraPath(const CameraFileEntry& file);

// The camera as a card: paths are relative to its root folder ("DCIM/100CANON/IMG_0001.JPG").
CardIdentity CameraCard(const std::string& port);

// A camera shot's tile from the camera's own previews (the JPEG's, or the THM's, before a
// RAW's), without reading any file; a movie without one is film.
TileSource CameraShotTile(CameraReadIn& camera, const CatalogueShot& shot, int edge);

// Whether a camera's file is among the chosen (by CameraPath).
std::function<bool(const CameraFileEntry&)> ChosenCameraFiles(ChosenFiles chosen);

}  // namespace lumidrop
