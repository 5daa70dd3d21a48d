/*
 * Builds a vocabulary, gives each word a weight by its rank, and draws words by binary search over
 * the running totals of those weights, joining them into sentences and paragraphs until enough
 * bytes are there. One generator, seeded once, serves both the vocabulary and the text. The order
 * of the draws therefore decides the output: a draw added, removed or moved changes what comes
 * after it.
 */
#include "maker/pseudo_english.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

namespace quorvel::maker {
namespace {

// A word's place in this list is its rank, so the order matters: earlier words are drawn more
// often, and moving a word changes the text for a given seed.
const char* const kCommonWords[] = {
    "the", "of", "and", "to", "a", "in", "that", "is", "was", "he", "for", "it", "with", "as", "his", "on", "be",
    "at", "by", "i", "this", "had", "not", "are", "but", "from", "or", "have", "an", "they", "which", "one", "you",
    "were", "her", "all", "she", "there", "would", "their", "we", "him", "been", "has", "when", "who", "will",
    "more", "no", "if", "out", "so", "said", "what", "up", "its", "about", "into", "than", "them", "can", "only",
    "other", "new", "some", "could", "time", "these", "two", "may", "then", "do", "first", "any", "my", "now",
    "such", "like", "our", "over", "man", "me", "even", "most", "made", "after", "also", "did", "many", "before",
    "must", "through", "back", "years", "where", "much", "your", "way", "well", "down", "should", "because",
    "each", "just", "those", "people", "how", "too", "little", "state", "good", "very", "make", "world", "still",
    "own", "see", "men", "work", "long", "get", "here", "between", "both", "life", "being", "under", "never",
    "day", "same", "another", "know", "while", "last", "might", "us", "great", "old", "year", "off", "come",
    "since", "against", "go", "came", "right", "used", "take", "three", "himself", "few", "house", "use",
    "during", "without", "again", "place", "around", "however", "home", "small", "found", "thought", "went",
    "say", "part", "once", "general", "high", "upon", "school", "every", "does", "got", "united", "left",
    "number", "course", "war", "until", "always", "away", "something", "fact", "though", "water", "less",
    "public", "put", "think", "almost", "hand", "enough", "far", "took", "head", "yet", "government", "system",
    "better", "set", "told", "nothing", "night", "end", "why", "called", "didn't", "eyes", "find", "going",
    "look", "asked", "later", "knew", "point", "next", "program", "city", "business", "give", "group", "toward",
    "young", "days", "let", "room", "president", "side", "social", "given", "present", "several", "order",
    "national", "possible", "rather", "second", "face", "per", "among", "form", "important", "often", "things",
    "looked", "early", "white", "case", "john", "become", "large", "big", "need", "four", "within", "felt",
    "along", "children", "saw", "best", "church", "ever", "least", "power", "development", "light", "thing",
    "seemed", "family", "interest", "want", "members", "mind", "country", "area", "others", "done", "turned",
    "although", "open", "god", "service", "certain", "kind", "problem", "began", "different", "door", "thus",
    "help", "sense", "means", "whole", "matter", "perhaps", "itself", "york", "times", "law", "human", "line",
    "above", "name", "example", "action", "company", "hands", "local", "show", "whether", "five", "history",
    "gave", "today", "either", "act", "feet", "across", "taken", "past", "quite", "anything", "having", "seen",
    "death", "experience", "body", "word", "half", "really", "field", "am", "car", "words", "already",
    "themselves", "information", "tell", "together", "college", "shall", "money", "period", "held", "keep",
    "sure", "free", "seems", "real", "behind", "cannot", "miss", "political", "air", "question", "making",
    "office", "brought", "whose", "special", "major", "heard", "problems", "federal", "became", "study", "ago",
    "moment", "available", "known", "result", "street", "economic", "boy", "position", "reason", "change",
    "south", "board", "individual", "job", "areas", "society", "west", "close", "turn", "love", "community",
    "true", "court", "force", "full", "seem", "front", "age", "voice", "woman", "table", "window"};

// The length is taken with std::size, so a syllable can be added freely, but this too changes the
// made-up words for a given seed.
const char* const kSyllables[] = {"ba", "con", "ter", "mi", "lo", "ra", "ven", "dis", "pre", "ta", "sen", "ol",
                                  "ar", "ing", "tion", "er", "ly", "ment", "al", "ous", "ic", "ble", "ist",
                                  "pro", "com", "de", "re", "in", "un", "ex", "per", "an", "or", "et", "mo"};

// The common words take the first ranks and the made-up ones follow as the long tail. Duplicates
// stay in: "mo" and "re" give "more", which is a common word as well and then has a second, rarer
// rank.
std::vector<std::string> MakeVocabulary(std::mt19937& rng) {
  std::vector<std::string> words(std::begin(kCommonWords), std::end(kCommonWords));
  std::uniform_int_distribution<size_t> syllable(0, std::size(kSyllables) - 1);
  std::uniform_int_distribution<int> count(2, 4);
  for (int i = 0; i < 6000; ++i) {
    std::string w;
    for (int n = count(rng); n > 0; --n) w += kSyllables[syllable(rng)];
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace

std::vector<std::string> PseudoEnglishParagraphs(size_t bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> words = MakeVocabulary(rng);
  // Zipf: rank r drawn with weight 1 / (r + 1).
  std::vector<double> cumulative(words.size());
  double sum = 0;
  // Each entry is the sum of the weights up to its rank, 1, 1.5, 1.83 and so on, so the totals
  // rise steadily and can be searched by halving.
  for (size_t r = 0; r < words.size(); ++r) cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
  std::uniform_real_distribution<double> pick(0, sum);
  std::uniform_int_distribution<int> sentenceWords(4, 22);
  std::uniform_int_distribution<int> paragraphSentences(2, 8);
  std::uniform_int_distribution<int> percent(0, 99);

  std::vector<std::string> paragraphs;
  size_t total = 0;
  // The size is tested after a whole paragraph, so a request for 0 bytes still gives one, and the
  // last paragraph is not cut to fit.
  do {
    std::string p;
    for (int s = paragraphSentences(rng); s > 0; --s) {
      if (!p.empty()) p += ' ';
      const int n = sentenceWords(rng);
      for (int i = 0; i < n; ++i) {
        // Finds the first total that is not below the drawn number. With totals 1, 1.5, 1.83, a
        // draw of 1.2 gives rank 1, the word "of"; a draw of 0.7 gives rank 0, "the".
        const size_t r = std::lower_bound(cumulative.begin(), cumulative.end(), pick(rng)) - cumulative.begin();
        // The last total equals the upper bound of the draw; the limit keeps the index valid even
        // if a draw came out above it.
        std::string w = words[std::min(r, words.size() - 1)];
        // toupper is undefined for negative values, which a plain char may hold, hence the cast.
        if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        if (i > 0) p += ' ';
        p += w;
        // The last word takes no comma, since the full stop or question mark follows it; for that
        // word no percentage is drawn here either.
        if (i + 1 < n && percent(rng) < 8) p += ',';
      }
      p += percent(rng) < 10 ? '?' : '.';
    }
    // The extra byte counts a separator, such as a line break, that the paragraph itself does not
    // hold.
    total += p.size() + 1;
    paragraphs.push_back(std::move(p));
  } while (total < bytes);
  return paragraphs;
}

}  // namespace quorvel::maker
