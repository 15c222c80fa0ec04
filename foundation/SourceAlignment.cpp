// Line matching of a unit's source and the text generated from it.
#include "foundation/SourceAlignment.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace bravel::foundation {
namespace {

// Pairs the lines of two texts in the manner of a patience diff and answers lookups in both
// directions. Build normalizes both texts, lets TAligner note the matching generated line for each
// source line, and turns that into two 1-based tables which the lookups read. Align trims equal
// ends, splits the rest at anchor lines and recurses; a gap without anchors goes to CommonRun.
// Every step works strictly between matches already made, which keeps the pairs in the order of
// both texts.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }


using TLines = std::vector<std::string>;

// Matches a[a0, a1) with b[b0, b1): aToB gets the 0-based line of b for
// each matched non-blank line of a.
class TAligner {
public:
  // Keeps references only. The result vector must already have one entry per line of a, preset to
  // -1, since Match writes by index and unmatched entries are left alone.
  TAligner(const TLines &a, const TLines &b, std::vector<int32_t> &aToB) : A(a), B(b), AToB(aToB) {}

  void Align(size_t a0, size_t a1, size_t b0, size_t b1, int depth) {
    // Equal blank lines are stepped over here too; Match leaves them unrecorded.
    while (a0 < a1 && b0 < b1 && A[a0] == B[b0])
      Match(a0++, b0++);
    while (a0 < a1 && b0 < b1 && A[a1 - 1] == B[b1 - 1])
      Match(--a1, --b1);
    if (a0 == a1 || b0 == b1)
      return;
    // The depth limit bounds the recursion; deeper gaps get no anchors and so go to the table.
    std::vector<std::pair<size_t, size_t>> anchors = depth < 64 ? Anchors(a0, a1, b0, b1) : decltype(anchors){};
    if (anchors.empty()) {
      CommonRun(a0, a1, b0, b1);
      return;
    }
    size_t nextA = a0, nextB = b0;
    for (const auto &[ai, bi] : anchors) {
      Align(nextA, ai, nextB, bi, depth + 1);
      Match(ai, bi);
      nextA = ai + 1;
      nextB = bi + 1;
    }
    Align(nextA, a1, nextB, b1, depth + 1);
  }

private:
  const TLines &A;
  const TLines &B;
  std::vector<int32_t> &AToB;

  void Match(size_t ai, size_t bi) {
    if (!A[ai].empty())
      AToB[ai] = int32_t(bi);
  }

  // The non-blank lines found once in each range, in the longest order
  // both ranges agree on.
  std::vector<std::pair<size_t, size_t>> Anchors(size_t a0, size_t a1, size_t b0, size_t b1) const {
    // The positions are those of the last occurrence, so they mean something only while the counts
    // are 1.
    struct TCount {
      int InA = 0, InB = 0;
      size_t A = 0, B = 0;
    };
    std::unordered_map<std::string_view, TCount> counts;
    for (size_t i = a0; i < a1; ++i)
      if (!A[i].empty()) {
        TCount &count = counts[A[i]];
        ++count.InA;
        count.A = i;
      }
    for (size_t i = b0; i < b1; ++i)
      if (!B[i].empty()) {
        auto found = counts.find(B[i]);
        if (found != counts.end()) {
          ++found->second.InB;
          found->second.B = i;
        }
      }
    std::vector<std::pair<size_t, size_t>> pairs;
    for (const auto &entry : counts)
      if (entry.second.InA == 1 && entry.second.InB == 1)
        pairs.emplace_back(entry.second.A, entry.second.B);
    // The map yields pairs in no fixed order; sorting by the line of a is what lets the run be
    // sought in the b lines alone.
    std::sort(pairs.begin(), pairs.end());
    // Longest increasing run of the b lines (patience sorting).
    std::vector<size_t> tails;               // index into pairs of the smallest tail of each length
    std::vector<ptrdiff_t> previous(pairs.size(), -1);
    for (size_t i = 0; i < pairs.size(); ++i) {
      auto place = std::lower_bound(tails.begin(), tails.end(), pairs[i].second,
                                    [&](size_t index, size_t b) { return pairs[index].second < b; });
      if (place != tails.begin())
        previous[i] = ptrdiff_t(*std::prev(place));
      if (place == tails.end())
        tails.push_back(i);
      else
        *place = i;
    }
    std::vector<std::pair<size_t, size_t>> run;
    for (ptrdiff_t i = tails.empty() ? -1 : ptrdiff_t(tails.back()); i >= 0; i = previous[size_t(i)])
      run.push_back(pairs[size_t(i)]);
    std::reverse(run.begin(), run.end());
    return run;
  }

  // The longest common run of non-blank lines, by the table of lengths.
  void CommonRun(size_t a0, size_t a1, size_t b0, size_t b1) {
    const size_t n = a1 - a0, m = b1 - b0;
    // The bound also keeps the lengths within uint16_t: a common run is no longer than the shorter
    // side, at most 2000 lines for 4,000,000 cells.
    if (n * m > TSourceAlignment::MaxGapCells)
      return;
    std::vector<uint16_t> length((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint16_t & { return length[i * (m + 1) + j]; };
    // Filled from the end, so at(i, j) is the best length for the rest of both ranges and the walk
    // below can go forward. The extra row and column stay zero as the border.
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        at(i, j) = !A[a0 + i].empty() && A[a0 + i] == B[b0 + j] ? uint16_t(at(i + 1, j + 1) + 1)
                                                                 : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n && j < m) {
      if (!A[a0 + i].empty() && A[a0 + i] == B[b0 + j]) {
        Match(a0 + i++, b0 + j++);
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
};

} // namespace

// Gives one entry per line, blank ones included, so that an index plus 1 is the line number. "a\n"
// gives two entries and an empty text gives one.
std::vector<std::string> TSourceAlignment::NormalizedLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  enum { Code, Brace, Star } comment = Code; // a comment may span lines
  // Runs one step past the last character, which stores the final line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      continue;
    }
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (comment == Brace) {
      if (c == '}')
        comment = Code;
    } else if (comment == Star) {
      if (c == '*' && next == ')') {
        comment = Code;
        ++i;
      }
    } else if (c == '\'') {
      // Quoted text as written, up to its closing quote or the line's end.
      line += c;
      // A doubled quote closes the text here and opens it again on the next round, so 'it''s'
      // comes out as written.
      while (++i < text.size() && text[i] != '\n') {
        line += text[i];
        if (text[i] == '\'')
          break;
      }
      if (i >= text.size() || text[i] == '\n')
        --i; // the line's end is read by the loop
    } else if (c == '/' && next == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n')
        ++i;
    } else if (c == '{') {
      comment = Brace;
    } else if (c == '(' && next == '*') {
      comment = Star;
      // Steps over the star, so that "(*)" does not close the comment it opens.
      ++i;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
      // Blanks vanish altogether: "Foo := 1 ;" becomes "foo:=1;".
      line += Lower(c);
    }
  }
  return lines;
}

void TSourceAlignment::Build(std::string_view sourceText, std::string_view generatedText) {
  const std::vector<std::string> source = NormalizedLines(sourceText);
  const std::vector<std::string> generated = NormalizedLines(generatedText);
  std::vector<int32_t> matched(source.size(), -1);
  TAligner(source, generated, matched).Align(0, source.size(), 0, generated.size(), 0);
  FToGenerated.assign(source.size(), 0);
  FToSource.assign(generated.size(), 0);
  for (size_t i = 0; i < matched.size(); ++i)
    if (matched[i] >= 0) {
      // A match of source index 4 with generated index 6 stores 7 at 4 and 5 at 6; entries left at
      // 0 mean no match.
      FToGenerated[i] = matched[i] + 1;
      FToSource[size_t(matched[i])] = int32_t(i + 1);
    }
}

int32_t TSourceAlignment::GeneratedLine(int32_t sourceLine) const {
  return sourceLine >= 1 && size_t(sourceLine) <= FToGenerated.size() ? FToGenerated[size_t(sourceLine - 1)] : 0;
}

int32_t TSourceAlignment::SourceLine(int32_t generatedLine) const {
  return generatedLine >= 1 && size_t(generatedLine) <= FToSource.size() ? FToSource[size_t(generatedLine - 1)] : 0;
}

} // namespace bravel::foundation
