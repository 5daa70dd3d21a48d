#include "search/search_query.h"

#include <algorithm>
#include <vector>

namespace quorvel {
namespace {

// One piece of the query: a word or phrase (as the index's quoted phrase),
// or an operator.
struct Piece {
  enum Kind { kTerm, kOr, kNot, kNear } kind = kTerm;
  std::string text;  // kTerm: the quoted phrase, perhaps with "*"
  int distance = 10;  // kNear
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whether text holds something the tokenizer keeps: an ASCII letter or
// digit, or any character beyond ASCII (letters of other scripts).
bool HasWordCharacter(std::string_view text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80) return true;
  }
  return false;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const char* OperatorName(Piece::Kind kind) {
  switch (kind) {
    case Piece::kOr: return "OR";
    case Piece::kNot: return "NOT";
    case Piece::kNear: return "NEAR";
    default: return "";
  }
}

// NEAR/N: the distance, or -1 when the word is not one.
int NearDistance(std::string_view word) {
  if (word == "NEAR") return 10;
  if (word.substr(0, 5) != "NEAR/" || word.size() == 5 || word.size() > 8) return -1;
  int n = 0;
  for (char c : word.substr(5)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<Piece> Split(std::string_view q) {
  std::vector<Piece> pieces;
  size_t terms = 0;
  auto addTerm = [&](std::string_view text, bool prefix) {
    // Only punctuation: nothing the index could find, so nothing asked.
    if (!HasWordCharacter(text)) return;
    if (++terms > kMaxQueryTerms) {
      throw SearchQueryError("the query has more than " + std::to_string(kMaxQueryTerms) + " words");
    }
    pieces.push_back({Piece::kTerm, Quote(text) + (prefix ? "*" : ""), 0});
  };
  size_t i = 0;
  while (i < q.size()) {
    if (IsSpace(q[i])) {
      ++i;
      continue;
    }
    if (q[i] == '"') {
      const size_t close = q.find('"', i + 1);
      if (close == std::string_view::npos) throw SearchQueryError("a quotation mark is not closed");
      const std::string_view phrase = q.substr(i + 1, close - i - 1);
      i = close + 1;
      const bool prefix = i < q.size() && q[i] == '*';
      if (prefix) ++i;
      addTerm(phrase, prefix);
      continue;
    }
    size_t end = i;
    while (end < q.size() && !IsSpace(q[end]) && q[end] != '"') ++end;
    std::string_view word = q.substr(i, end - i);
    i = end;
    if (word == "OR") {
      pieces.push_back({Piece::kOr, "", 0});
    } else if (word == "NOT") {
      pieces.push_back({Piece::kNot, "", 0});
    } else if (word == "AND") {
      // The words are all required anyway.
    } else if (const int n = NearDistance(word); n >= 0) {
      pieces.push_back({Piece::kNear, "", n});
    } else {
      const bool prefix = word.size() > 1 && word.back() == '*';
      if (prefix) word.remove_suffix(1);
      addTerm(word, prefix);
    }
  }
  return pieces;
}

}  // namespace

std::string TranslateSearchQuery(std::string_view query) {
  if (query.size() > kMaxQueryLength) {
    throw SearchQueryError("the query is too long (" + std::to_string(query.size()) + " characters; at most " +
                           std::to_string(kMaxQueryLength) + ")");
  }
  const std::vector<Piece> pieces = Split(query);
  bool anyTerm = false;
  for (const Piece& p : pieces) anyTerm = anyTerm || p.kind == Piece::kTerm;
  if (!anyTerm) {
    if (pieces.empty()) throw SearchQueryError("the query has no word to search for");
    throw SearchQueryError(std::string(OperatorName(pieces[0].kind)) + " needs a word on each side");
  }
  // Every operator stands between two words.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind == Piece::kTerm) continue;
    if (i == 0 || i + 1 == pieces.size() || pieces[i - 1].kind != Piece::kTerm || pieces[i + 1].kind != Piece::kTerm) {
      throw SearchQueryError(std::string(OperatorName(pieces[i].kind)) + " needs a word on each side");
    }
  }
  // NEAR joins its words into one group; the other pieces go as they are.
  std::string out;
  size_t i = 0;
  while (i < pieces.size()) {
    if (!out.empty()) out += ' ';
    const Piece& p = pieces[i];
    if (p.kind == Piece::kOr || p.kind == Piece::kNot) {
      out += OperatorName(p.kind);
      ++i;
      continue;
    }
    if (i + 1 < pieces.size() && pieces[i + 1].kind == Piece::kNear) {
      std::string group = "NEAR(" + p.text;
      int distance = pieces[i + 1].distance;
      size_t j = i;
      while (j + 2 < pieces.size() && pieces[j + 1].kind == Piece::kNear) {
        distance = std::max(distance, pieces[j + 1].distance);
        group += " " + pieces[j + 2].text;
        j += 2;
      }
      out += group + ", " + std::to_string(distance) + ")";
      i = j + 1;
      continue;
    }
    out += p.text;
    ++i;
  }
  return out;
}

}  // namespace quorvel
