#include "engine/run/file_commit.h"

#include "base/file_ops.h"
#include "base/sha256.h"
#include "turn/jpeg_rotation.h"

namespace lumidrop {
namespace {

// How often a copy whose name was taken meanwhile settles its collision again.
constexpr int kCommitAttempts = 20;

}  // namespace

CommitResult CommitFile(TransferJob::RunLedger& ledger, TransferLog& log, const FileInHand& file,
                        SourceIdentity& sourceId, const FilePlan& plan,
                        const std::string& chosenPath, PrefetchedFile* prepared, bool turn,
                        bool remember) {
  const TransferParams& p = file.p;
  const std::string& path = file.path;
  PrefetchedFile* ahead = file.ahead;
  // The copy is committed without replacing a name that appeared since it was chosen (another
  // import into the same folder): the collision is then settled again.
  CommitResult result;
  FileId* wantId = remember ? &result.writtenId : nullptr;
  // A name that another import took meanwhile is never overwritten, even under "always
  // overwrite": the newcomer is compared and numbered instead.
  TransferParams compareMode = p;
  compareMode.OverWrite = CollisionMode::kCompare;
  const TransferParams* mode = &p;
  // The bytes written go into the run's certificate with their digest: made ahead on a codec
  // thread where it could be, else here as they are written.
  ImportCertificate* certificate = ledger.Certificate.get();
  const std::string* sourceDigest = nullptr;
  const std::string* turnedDigest = nullptr;
  if (prepared)
    prepared->WaitForDigest();
  // A digest being made beside the copy is waited for after it.
  const bool digestBeside = certificate && !turn && plan.prefetched && ahead->digesting.valid();
  if (certificate && turn && prepared && !prepared->sourceSha256.empty() &&
      (prepared->turned.status != JpegTransform::kTransformed || !prepared->turnedSha256.empty())) {
    sourceDigest = &prepared->sourceSha256;
    turnedDigest = &prepared->turnedSha256;
  } else if (certificate && !turn && plan.prefetched &&
             (digestBeside || !ahead->sourceSha256.empty())) {
    sourceDigest = &ahead->sourceSha256;
  }
  Sha256* hash = certificate && !sourceDigest ? ledger.CommitHash.get() : nullptr;
  for (int attempt = 0; attempt < kCommitAttempts; ++attempt) {
    Settlement settled = SettleCollision(ledger, log, *mode, path, sourceId,
                                         turn && prepared ? &prepared->turned : nullptr, chosenPath,
                                         attempt == 0 ? file.shot : nullptr);
    result.collision = settled.collision;
    result.destPath = std::move(settled.destPath);
    result.sameBytes = std::move(settled.sameBytes);
    result.sameAsTurned = settled.sameAsTurned;
    const std::string& destPath = result.destPath;
    if (result.collision != Collision::kTransfer)
      break;
    // Only "always overwrite" replaces, and only a file that was there when it decided.
    const bool replace =
        mode->OverWrite == CollisionMode::kOverwrite && LookUpPath(destPath) != PathKind::kNone;
    bool nameTaken = false;
    if (turn) {
      std::uint64_t digest = 0;
      RotationOutcome rotation = RotationOutcome::kFailed;
      if (prepared)
        rotation = WriteTransformResult(prepared->turned, prepared->fd.get(), prepared->status,
                                        destPath, wantId, &digest, replace, hash);
      nameTaken = rotation == RotationOutcome::kNameTaken;
      result.nameRefused = rotation == RotationOutcome::kNameRefused;
      result.written =
          rotation == RotationOutcome::kTurned || rotation == RotationOutcome::kCopiedUnchanged;
      result.notTurned = rotation == RotationOutcome::kCopiedUnchanged;
      if (rotation == RotationOutcome::kTurned) {
        result.writtenDigest = digest;
        result.sourceDigest = prepared->turned.sourceDigest;
      }
    } else if (plan.names) {
      const std::error_code ec =
          plan.prefetched
              ? CopyFileReplacing(ahead->fd.get(), ahead->status, destPath, wantId, replace, hash)
              : CopyFileReplacing(path, destPath, wantId, replace, hash);
      nameTaken = ec == std::errc::file_exists;
      result.nameRefused = IsNameRefused(ec, destPath);
      result.written = !ec;
      result.sourceUnreadable = ec && !nameTaken && !result.nameRefused && IsSourceUnreadable(path);
    }
    if (!nameTaken)
      break;
    mode = &compareMode;
  }
  if (digestBeside) {
    ahead->WaitForDigest();
    // Not made (the card failed under it, the run was cancelled): the bytes written.
    if (result.written && ahead->sourceSha256.empty())
      ahead->sourceSha256 = Sha256OfFile(result.destPath);
  }
  if (certificate && result.written) {
    if (hash)
      result.sha256 = hash->HexValue();
    else if (turn && !result.notTurned)
      result.sha256 = *turnedDigest;
    else
      result.sha256 = *sourceDigest;
    certificate->Add(result.destPath, result.sha256);
  }

  return result;
}

}  // namespace lumidrop
