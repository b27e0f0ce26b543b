#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace lumidrop::testing {

using MovieBytes = std::vector<std::uint8_t>;

// An ISO box: size, type, content.
MovieBytes MovieBox(const std::string& type, const MovieBytes& content);
MovieBytes JoinBytes(std::initializer_list<MovieBytes> parts);
MovieBytes TextBytes(const std::string& text);
// A QuickTime user-data text (©mak, ©day...): length, language, text.
MovieBytes UserDataText(const std::string& type, const std::string& text);

// An MP4 as a phone or camera lays it out, the picture data left out: a file type box, a movie
// box with its header (created at createdUtc, seconds since 1970) and the given user data and
// other boxes of its own, then the given top-level boxes and an empty mdat.
MovieBytes MovieWith(std::uint32_t createdUtc, const MovieBytes& userData,
                     const MovieBytes& topLevel = {}, const MovieBytes& inMovie = {});

}  // namespace lumidrop::testing
