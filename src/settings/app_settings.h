#pragma once

#include <string>

namespace lumidrop {

// The user settings, each named after the value under which it is stored.
struct AppSettings {
  int ChangeFilename = 0;
  int DirTransfer = 0;
  int WatchDrive = 0;
  int OnlyDCF = 0;
  int ShowSplash = 0;
  int ShowConfirm = 0;
  int ShowResult = 0;
  int AutoRotate = 0;
  int OverWrite = 0;
  int FileDelete = 0;
  int Figure = 0;
  int Finalize = 0;
  int MinFileSize = 0;
  int NewOnly = 0;  // 1: files the ledger of imports holds for the card are skipped
  std::string SaveDir;
  std::string DirFormat;
  std::string FilenameFormat;
  std::string ExeFileName;
  std::string Exts;
  std::string BackupDir;  // a second folder that receives every file; empty: none
};

inline constexpr const char* kDefaultDirFormat = "@Y年\\@Y年@M月\\@Y-@M-@D";
inline constexpr const char* kDefaultFilenameFormat = "@Y-@M-@D_@h-@m-@s";
inline constexpr const char* kDefaultExts =
    "JPG,JPEG,HEIC,HEIF,HIF,AVIF,TIF,TIFF,DNG,CR2,CR3,CRW,NEF,NRW,ARW,SR2,SRF,ORF,RW2,RAF,PEF,SRW,"
    "3FR,IIQ,MRW,X3F,MOV,MP4,M4V,3GP,3G2,MTS,M2TS,AVI,MPG,XMP,THM,AAE";

}  // namespace lumidrop
