// Effect descriptions.
#include "themes/effects/EffectDescription.h"

#include "platform/rtl/SysUtils.h"

#include <sstream>

namespace bravel::themes::effects {

namespace {

// Empty text gives no parts at all. An empty part between two separators is kept, but a separator
// at the very end adds none, so "120,32," still passes a check for two parts.
std::vector<std::string> Split(const std::string &s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, separator))
    parts.push_back(rtl::Trim(part));
  return parts;
}

// Cuts at the first separator only, so the value may contain more of them: "Properties=Color=5"
// gives "Properties" and "Color=5". An empty value is accepted, an empty name is not.
bool SplitPair(const std::string &s, char separator, std::string &name, std::string &value) {
  const size_t at = s.find(separator);
  if (at == std::string::npos)
    return false;
  name = rtl::Trim(s.substr(0, at));
  value = rtl::Trim(s.substr(at + 1));
  return !name.empty();
}

bool ReadInt(const std::string &s, int &value) { return rtl::TryStrToInt(s, value); }

// The integer test comes first, so "1" and "0" become integers; only the words True and False, in
// either case, become booleans.
TParamValue ValueOf(const std::string &text) {
  int32_t number = 0;
  if (rtl::TryStrToInt(text, number))
    return TParamValue::OfInteger(number);
  if (rtl::SameText(text, "True") || rtl::SameText(text, "False"))
    return TParamValue::OfBoolean(rtl::SameText(text, "True"));
  return TParamValue::OfText(text);
}

} // namespace

// A heading opens a description and the lines after it fill the last one opened. A mistake never
// stops the reading: the line is marked and the next one is tried.
std::vector<TEffectDescription> ParseEffectDescriptions(const std::string &text) {
  std::vector<TEffectDescription> list;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and "#" lines count too, so ErrorLine is the line's place in the whole text, starting
    // at 1.
    ++number;
    line = rtl::Trim(line);
    if (line.empty() || line[0] == '#')
      continue;
    if (line.front() == '[' && line.back() == ']') {
      list.push_back({});
      list.back().Name = line.substr(1, line.size() - 2);
      continue;
    }
    std::string key, value;
    // Before the first heading there is no description to hold an error, so such lines are dropped
    // without a mark.
    if (list.empty() || !SplitPair(line, '=', key, value)) {
      if (!list.empty() && list.back().ErrorLine == 0)
        list.back().ErrorLine = number;
      continue;
    }
    TEffectDescription &d = list.back();
    bool ok = true;
    if (rtl::SameText(key, "Size")) {
      const auto p = Split(value, ',');
      ok = p.size() == 2 && ReadInt(p[0], d.Width) && ReadInt(p[1], d.Height);
    } else if (rtl::SameText(key, "Properties")) {
      // A bad item marks the line, but the readable items around it are still kept.
      for (const std::string &item : Split(value, ';')) {
        std::string name, v;
        if (SplitPair(item, '=', name, v))
          d.Properties.emplace_back(name, v);
        else
          ok = false;
      }
    } else if (rtl::SameText(key, "Transform")) {
      std::string name = value, settings;
      // Without a colon the whole value is the name and the transform gets no settings.
      if (const size_t at = value.find(':'); at != std::string::npos) {
        name = rtl::Trim(value.substr(0, at));
        settings = value.substr(at + 1);
      }
      std::vector<std::pair<std::string, std::string>> params;
      if (!settings.empty())
        for (const std::string &item : Split(settings, ',')) {
          std::string p, v;
          if (SplitPair(item, '=', p, v))
            params.emplace_back(p, v);
          else
            ok = false;
        }
      d.Transforms.emplace_back(name, params);
    } else if (rtl::SameText(key, "Text")) {
      d.HasText = true;
      d.Text = value;
    } else if (rtl::SameText(key, "Font")) {
      const auto p = Split(value, ',');
      // A font alone is enough to ask for a text effect; its text is then empty.
      d.HasText = true;
      ok = p.size() == 4 && ReadInt(p[1], d.Font.Size) && ReadInt(p[2], d.Font.Style) && ReadInt(p[3], d.Font.Color);
      if (!p.empty())
        d.Font.Name = p[0];
    } else if (rtl::SameText(key, "TextAlign")) {
      const auto p = Split(value, ',');
      ok = p.size() == 2 && ReadInt(p[0], d.TextAlignment) && ReadInt(p[1], d.VerticalAlign);
    } else if (rtl::SameText(key, "LetterSpacing")) {
      ok = ReadInt(value, d.LetterSpacing);
    } else if (rtl::SameText(key, "WordWrap")) {
      // Only an exact "1" switches a flag on; other values switch it off and are not mistakes.
      d.WordWrap = value == "1";
    } else if (rtl::SameText(key, "Multiline")) {
      d.Multiline = value == "1";
    } else if (rtl::SameText(key, "Draft")) {
      d.Draft = value == "1";
    } else {
      ok = false;
    }
    // Later mistakes in the same description do not replace the first line number.
    if (!ok && d.ErrorLine == 0)
      d.ErrorLine = number;
  }
  return list;
}

// Applies the parsed description between one BeginUpdate and EndUpdate pair; a return added in
// between would leave the update open.
void ApplyEffectDescription(TImageEffect &effect, const TEffectDescription &d) {
  effect.BeginUpdate();
  for (const auto &[name, value] : d.Properties)
    effect.OwnProperties().SetValue(name, value);
  effect.SetClientRect({0, 0, d.Width, d.Height});
  for (const auto &[name, params] : d.Transforms) {
    TGraphicTransformation *t = effect.Transformations().FindTransformation(name, true);
    for (const auto &[param, value] : params) {
      TTransformationParameters &list = *t->Parameters();
      int index = -1;
      // Names are compared without regard to case. Settings run in their written order, so
      // "Radius=6,Radius=8" ends with 8.
      for (int i = 0; i < list.Count(); ++i)
        if (rtl::SameText(list.Param(i)->ParamName(), param))
          index = i;
      if (index < 0)
        index = list.AddParam(param, {})->Index();
      list.SetValue(index, ValueOf(value));
    }
  }
  // Alignment, spacing and wrapping are used only here, so without a Text or Font line they have
  // no effect.
  if (d.HasText) {
    TTextEffect &text = effect.CreateTextEffect();
    text.Font = d.Font;
    text.Text = d.Text;
    text.TextAlignment = d.TextAlignment;
    text.VerticalAlign = d.VerticalAlign;
    text.LetterSpacing = d.LetterSpacing;
    text.WordWrap = d.WordWrap;
    text.Multiline = d.Multiline;
  }
  effect.SetDraftMode(d.Draft);
  effect.EndUpdate();
}

} // namespace bravel::themes::effects
