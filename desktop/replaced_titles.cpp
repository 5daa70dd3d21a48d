/*
 * Finds the device files a title copy would replace, words the question about one, and carries out
 * the replacement. TitlesReplacedBy only reads the device; its list is what the question helpers
 * judge entry by entry and what CopyTitleReplacing acts on. That last step does not search the
 * folder again, so the list must have been made for the same target folder, file name and title
 * name.
 */
#include "desktop/replaced_titles.h"

#include "desktop/title_copy.h"
#include "desktop/title_files.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"
#include "platform/device_path_match.h"

namespace quorvel {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return platform::EqualsFolded(platform::Utf8ToUtf16(a), platform::Utf8ToUtf16(b));
}

}  // namespace

std::vector<ReplacedTitle> TitlesReplacedBy(platform::IFileSystem& device, const std::string& targetFolder,
                                            const std::string& fileName, const std::string& titleName) {
  std::vector<ReplacedTitle> replaced;
  const std::string own = WithSeparator(targetFolder, '\\') + fileName;
  if (device.Exists(own)) replaced.push_back({own, TitleFileName(device, own), true});
  for (const ListedTitle& t : ListDeviceTitles(device, targetFolder)) {
    // The file at the copy's own name was handled above, so it is skipped here. Copying "Atlas" as
    // atlas.pdb passes over ATLAS.PDB but lists old.pdb when its title is "ATLAS".
    if (platform::NamesEqualNoCase(t.fileName, fileName) || !SameName(t.name, titleName)) continue;
    replaced.push_back({t.path, t.name, false});
  }
  return replaced;
}

bool ReplacesAnotherTitle(const ReplacedTitle& r, const std::string& titleName) {
  return !r.sameFile || !r.name || !SameName(*r.name, titleName);
}

std::string ReplaceQuestion(const ReplacedTitle& r, const std::string& titleName, const std::string& fileName) {
  const std::string holds = r.name ? "holds the title \"" + *r.name + "\"" : "is not a title";
  return r.path + " on your device " + holds + ". Replace it with \"" + titleName + "\" (" + fileName + ")?";
}

void CopyTitleReplacing(platform::IFileSystem& source, const std::string& sourceFolder, char sourceSep,
                        const std::string& fileName, const std::string& titleName, platform::IFileSystem& device,
                        const std::string& targetFolder, const std::vector<ReplacedTitle>& replaced,
                        IProgress& progress) {
  // Also applies when nothing is replaced, so companion files lying there without a title do not
  // attach to the new one.
  OldCompanions old = OldCompanions::kRemove;
  for (const ReplacedTitle& r : replaced) {
    if (r.sameFile && !ReplacesAnotherTitle(r, titleName)) old = OldCompanions::kKeep;
  }
  CopyTitleWithCompanions(source, sourceFolder, sourceSep, fileName, device, targetFolder, progress, old);
  // Comes after the copy, so a copy that throws leaves these titles alone.
  for (const ReplacedTitle& r : replaced) {
    if (!r.sameFile) RemoveTitleWithCompanions(device, r.path);
  }
}

}  // namespace quorvel
