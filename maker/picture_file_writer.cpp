/*
 * Checks the number of pictures and that each is a PNG stream, then puts them unchanged, in the
 * order given, into a record database that WritePdb turns into bytes.
 */
#include "maker/picture_file_writer.h"

#include "maker/maker_error.h"
#include "maker/pdb_writer.h"
#include "maker/png_writer.h"
#include "platform/png_signature.h"

namespace quorvel::maker {
Bytes WritePictureFile(const std::string& name, const std::vector<Bytes>& pictures) {
  if (pictures.empty()) throw MakerError("a picture file needs at least one picture");
  if (pictures.size() > kMaxPictures) {
    throw MakerError("a title holds at most 1000 pictures, not " + std::to_string(pictures.size()));
  }
  PdbDatabase db;
  db.name = name;
  db.type = {'I', 'm', 'g', 's'};
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Bytes& p = pictures[i];
    if (!platform::IsPngStream(p)) {
      throw MakerError("picture " + std::to_string(i) + " is not a PNG picture");
    }
    // Numbers here start at 1, so picture 0 gets 1; the error above counts from 0.
    db.records.push_back({p, 0, static_cast<uint32_t>(i + 1)});
  }
  return WritePdb(db);
}

}  // namespace quorvel::maker
