/* A library the tests load into the environment (--automation-library):
   it walks the open project through the automation interface and writes
   what it finds into the file BRAVEL_AUTOMATION_OUT names. */
#include "apps/bravel/api/BravelIDE.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const BRGUID IID_IBRProjectItem = {0x1DC48231, 0x69D9, 0x4D7C, {0x9B, 0x1F, 0x30, 0xC2, 0x38, 0xA6, 0xCD, 0x39}};
static const BRGUID IID_IBRFormItem = {0x90461DA2, 0x00E2, 0x4F21, {0xA7, 0xD9, 0x4B, 0x1D, 0x1A, 0x38, 0xC3, 0xEC}};
static const BRGUID IID_IBRPageItem = {0xF9B5C18E, 0xFBD0, 0x43FF, {0xAF, 0x2A, 0x57, 0xB9, 0xCD, 0x45, 0xA5, 0x01}};
static const BRGUID IID_IBRForm = {0xBA4D9B23, 0x82FB, 0x48D4, {0xB4, 0x67, 0xCD, 0xEA, 0x88, 0x60, 0x1A, 0x73}};
static const BRGUID IID_IBRControl = {0xD88E4965, 0xF590, 0x4EE1, {0x9C, 0x64, 0x16, 0x73, 0x08, 0xAA, 0xC2, 0xD7}};
static const BRGUID IID_IBRContainer = {0x6A2B2EE0, 0xE026, 0x46A3, {0x8B, 0xBD, 0x84, 0x49, 0xA9, 0xCE, 0xCE, 0x3C}};
static const BRGUID IID_IBRCtlButton = {0x08290D2F, 0xA67B, 0x4689, {0xB5, 0x47, 0xDF, 0xDB, 0x05, 0x53, 0x59, 0xC4}};
static const BRGUID IID_IBRCtlEdit = {0xF28FB7A7, 0x27D9, 0x4297, {0xB4, 0x38, 0xE7, 0x6F, 0x27, 0x7F, 0x48, 0xAF}};
static const BRGUID IID_IBRCtlLabel = {0xB75167AB, 0x019E, 0x4D87, {0xB1, 0x60, 0x0A, 0xB0, 0xC0, 0x18, 0x89, 0x85}};
static const BRGUID IID_IBRDropDown = {0x7E75B4CB, 0x008A, 0x4823, {0x98, 0xC7, 0x95, 0x15, 0x89, 0x32, 0x0A, 0x67}};
static const BRGUID IID_IBRTableItem = {0x5D541BF6, 0xE2BB, 0x4AFA, {0xB9, 0xBD, 0x62, 0x2A, 0xD5, 0x2A, 0xBA, 0x41}};
static const BRGUID IID_IBRDatabaseItem = {0x4FEE0561, 0xD4C3, 0x4230, {0xA8, 0xC3, 0xBF, 0x29, 0x15, 0x8F, 0x02, 0xF1}};
static const BRGUID IID_IBRCtlListBox = {0x9849C434, 0xEC58, 0x477A, {0x8B, 0x24, 0xC3, 0x0E, 0xAC, 0xAA, 0xE8, 0x0A}};
static const BRGUID IID_IBRCtlCombobox = {0x3A797D27, 0x9B65, 0x4CBF, {0x9B, 0x08, 0x7C, 0xB1, 0x6C, 0x9F, 0x97, 0x74}};
static const BRGUID IID_IBRCtlContainer = {0xB4635A89, 0x1AA0, 0x4AC1, {0x9B, 0x51, 0x88, 0xD2, 0x3F, 0x0E, 0x01, 0x59}};
static const BRGUID IID_IBRList = {0xEE27364E, 0xAAFE, 0x4A91, {0xA8, 0xC1, 0xBC, 0x86, 0x3C, 0xED, 0xB6, 0x24}};

static const BRChar NameText[] = {'N', 'a', 'm', 'e', 0};

/* ASCII names only: enough for the sample. */
static void PrintText(FILE *out, BRChar *text) {
  for (BRChar *c = text; c && *c; ++c)
    fputc(*c < 128 ? (char)*c : '?', out);
  free(text);
}

/* An ASCII text as UTF-16, for the few the probe passes. */
static BRChar *Wide(const char *text, BRChar *buffer) {
  BRChar *out = buffer;
  while ((*out++ = (BRChar)*text++))
    ;
  return buffer;
}

/* Whether the object answers the interface (the answer released). */
static int32_t Answers(IBRControl *control, const BRGUID *iid) {
  IBRControl *other = NULL;
  if (control->Vtbl->QueryInterface(control, iid, (void **)&other) != 0 || !other)
    return 0;
  other->Vtbl->Release(other);
  return 1;
}

/* A new list of values through the program's class object. */
static IBRList *NewList(void) {
  ITList *(*get)(void) = (ITList * (*)(void)) dlsym(RTLD_DEFAULT, "IDEAPI_TList");
  if (!get)
    return NULL;
  ITList *cls = get();
  IBRList *list = cls->Vtbl->Create(cls);
  cls->Vtbl->Release(cls);
  return list;
}

/* A value written as the list steps write them: "5" an integer, "2.5" a
   float, "T" True, "'Red" a text, "_" empty, "?" a kind no value has. The
   text stays the caller's: the list copies it. */
static BRValue ValueOf(const char *spec, BRChar *buffer) {
  BRValue value;
  memset(&value, 0, sizeof value);
  if (spec[0] == 'T') {
    value.Kind = BRAVEL_VALUE_BOOLEAN;
    value.Value.Boolean = 1;
  } else if (spec[0] == '\'') {
    value.Kind = BRAVEL_VALUE_TEXT;
    value.Value.Text = Wide(spec + 1, buffer);
  } else if (spec[0] == '?') {
    value.Kind = 9;
  } else if (spec[0] != '_') {
    value.Kind = strchr(spec, '.') ? BRAVEL_VALUE_FLOAT : BRAVEL_VALUE_INTEGER;
    if (value.Kind == BRAVEL_VALUE_FLOAT)
      value.Value.Float = atof(spec);
    else
      value.Value.Integer = atoi(spec);
  }
  return value;
}

/* A value as the steps read it; the value is emptied. */
static void AppendValue(char *text, size_t size, BRValue *value) {
  size_t at = strlen(text);
  switch (value->Kind) {
  case BRAVEL_VALUE_INTEGER:
    snprintf(text + at, size - at, "%lld", (long long)value->Value.Integer);
    break;
  case BRAVEL_VALUE_FLOAT:
    snprintf(text + at, size - at, "%g", value->Value.Float);
    break;
  case BRAVEL_VALUE_BOOLEAN:
    snprintf(text + at, size - at, "%s", value->Value.Boolean ? "True" : "False");
    break;
  case BRAVEL_VALUE_TEXT:
    for (BRChar *c = value->Value.Text; c && *c && at + 1 < size; ++c)
      text[at++] = *c < 128 ? (char)*c : '?';
    text[at] = 0;
    break;
  case BRAVEL_VALUE_INTERFACE:
    snprintf(text + at, size - at, "@");
    break;
  default:
    snprintf(text + at, size - at, "_");
  }
  BRValueClear(value);
}

static void ListValues(IBRList *list, char *text, size_t size) {
  text[0] = 0;
  for (int32_t i = 0; i < list->Vtbl->GetCount(list); ++i) {
    if (i)
      strncat(text, " ", size - strlen(text) - 1);
    BRValue value = list->Vtbl->Get(list, i);
    AppendValue(text, size, &value);
  }
}

/* One call on the list: its arguments, what it answers ("" for a call
   that answers nothing) and the list's values after it. The failing calls
   each name another index, so that each message in Output is its own. */
typedef struct TListStep {
  const char *Call;
  int32_t A, B;
  const char *Value;
  const char *Answer;
  const char *After;
} TListStep;

static const TListStep ListSteps[] = {
    {"Add", 0, 0, "5", "0", "5"},
    {"Add", 0, 0, "'Red", "1", "5 Red"},
    {"Add", 0, 0, "2.5", "2", "5 Red 2.5"},
    {"Insert", 0, 0, "T", "", "True 5 Red 2.5"},
    {"Insert", 11, 0, "'Lost", "", "True 5 Red 2.5"},
    {"Get", 2, 0, "", "Red", "True 5 Red 2.5"},
    {"Get", 12, 0, "", "_", "True 5 Red 2.5"},
    {"Put", 1, 0, "7", "", "True 7 Red 2.5"},
    {"Put", 13, 0, "'x", "", "True 7 Red 2.5"},
    /* Equal values: integers and floats as numbers, texts letter for
       letter, a Boolean no number. */
    {"IndexOf", 0, 0, "7.0", "1", "True 7 Red 2.5"},
    {"IndexOf", 0, 0, "'red", "-1", "True 7 Red 2.5"},
    {"IndexOf", 0, 0, "1", "-1", "True 7 Red 2.5"},
    {"IndexOf", 0, 0, "T", "0", "True 7 Red 2.5"},
    {"Exchange", 0, 3, "", "", "2.5 7 Red True"},
    {"Exchange", 0, 14, "", "", "2.5 7 Red True"},
    {"Move", 3, 0, "", "", "True 2.5 7 Red"},
    {"Move", 1, 15, "", "", "True 2.5 7 Red"},
    {"Remove", 0, 0, "'Red", "3", "True 2.5 7"},
    {"Remove", 0, 0, "'Red", "-1", "True 2.5 7"},
    {"Delete", 16, 0, "", "", "True 2.5 7"},
    /* Growing makes empty entries; Pack drops those nothing wrote. */
    {"SetCount", 6, 0, "", "", "True 2.5 7 _ _ _"},
    {"Put", 4, 0, "_", "", "True 2.5 7 _ _ _"},
    {"Put", 5, 0, "'End", "", "True 2.5 7 _ _ End"},
    {"Pack", 0, 0, "", "", "True 2.5 7 _ End"},
    {"SetCount", -2, 0, "", "", "True 2.5 7 _ End"},
    {"First", 0, 0, "", "True", "True 2.5 7 _ End"},
    {"Last", 0, 0, "", "End", "True 2.5 7 _ End"},
    {"IndexOf", 0, 0, "_", "3", "True 2.5 7 _ End"},
    {"Add", 0, 0, "?", "-1", "True 2.5 7 _ End"},
    {"SetCount", 2, 0, "", "", "True 2.5"},
    {"Delete", 0, 0, "", "", "2.5"},
    {"Clear", 0, 0, "", "", ""},
    {"First", 0, 0, "", "_", ""},
    {"Last", 0, 0, "", "_", ""},
};

/* The steps on one list made through the class object, each compared with
   what it should answer and leave; a text read is the caller's copy; the
   class object of string lists makes a list of texts. */
static void WalkLists(FILE *out) {
  IBRList *list = NewList();
  if (!list) {
    fputs("no list class\n", out);
    return;
  }
  int failed = 0, steps = (int)(sizeof ListSteps / sizeof ListSteps[0]);
  for (int i = 0; i < steps; ++i) {
    const TListStep *step = &ListSteps[i];
    BRChar buffer[32];
    BRValue value = ValueOf(step->Value[0] ? step->Value : "_", buffer);
    char answer[64] = "", after[128];
    if (!strcmp(step->Call, "Add"))
      snprintf(answer, sizeof answer, "%d", list->Vtbl->Add(list, &value));
    else if (!strcmp(step->Call, "Insert"))
      list->Vtbl->Insert(list, step->A, &value);
    else if (!strcmp(step->Call, "Put"))
      list->Vtbl->Put(list, step->A, &value);
    else if (!strcmp(step->Call, "IndexOf"))
      snprintf(answer, sizeof answer, "%d", list->Vtbl->IndexOf(list, &value));
    else if (!strcmp(step->Call, "Remove"))
      snprintf(answer, sizeof answer, "%d", list->Vtbl->Remove(list, &value));
    else if (!strcmp(step->Call, "Exchange"))
      list->Vtbl->Exchange(list, step->A, step->B);
    else if (!strcmp(step->Call, "Move"))
      list->Vtbl->Move(list, step->A, step->B);
    else if (!strcmp(step->Call, "Delete"))
      list->Vtbl->Delete(list, step->A);
    else if (!strcmp(step->Call, "SetCount"))
      list->Vtbl->SetCount(list, step->A);
    else if (!strcmp(step->Call, "Pack"))
      list->Vtbl->Pack(list);
    else if (!strcmp(step->Call, "Clear"))
      list->Vtbl->Clear(list);
    else {
      BRValue read = !strcmp(step->Call, "Get")     ? list->Vtbl->Get(list, step->A)
                     : !strcmp(step->Call, "First") ? list->Vtbl->First(list)
                                                    : list->Vtbl->Last(list);
      AppendValue(answer, sizeof answer, &read);
    }
    ListValues(list, after, sizeof after);
    if (strcmp(answer, step->Answer) || strcmp(after, step->After)) {
      ++failed;
      fprintf(out, "list call %d %s answered [%s] left [%s]\n", i + 1, step->Call, answer, after);
    }
  }
  fprintf(out, "list steps %d failed %d\n", steps, failed);
  BRChar buffer[16];
  BRValue text = ValueOf("'Kept", buffer);
  list->Vtbl->Add(list, &text);
  BRValue read = list->Vtbl->Get(list, 0);
  read.Value.Text[0] = 'X';
  BRValueClear(&read);
  char kept[32] = "";
  read = list->Vtbl->First(list);
  AppendValue(kept, sizeof kept, &read);
  IBRList *again = NULL;
  fprintf(out, "list text read is a copy: %s; list answers IBRList %d\n", kept,
          list->Vtbl->QueryInterface(list, &IID_IBRList, (void **)&again) == 0 && again == list);
  if (again)
    again->Vtbl->Release(again);
  list->Vtbl->Free(list);
  list->Vtbl->Release(list);
  ITStringList *(*strings)(void) = (ITStringList * (*)(void)) dlsym(RTLD_DEFAULT, "IDEAPI_TStringList");
  if (strings) {
    ITStringList *cls = strings();
    IBRStrings *own = cls->Vtbl->Create(cls);
    cls->Vtbl->Release(cls);
    own->Vtbl->Add(own, Wide("North", buffer));
    own->Vtbl->Add(own, Wide("South", buffer));
    fputs("own string list ", out);
    PrintText(out, own->Vtbl->GetCommaText(own));
    fputs("\n", out);
    own->Vtbl->Release(own);
  }
}

/* The names of the controls a container's child list holds, after a
   value of the list's own that GetChildList clears away. */
static void PrintChildList(FILE *out, const char *what, IBRContainer *container) {
  IBRList *list = NewList();
  BRChar buffer[16];
  if (!list)
    return;
  BRValue stale = ValueOf("'Stale", buffer);
  list->Vtbl->Add(list, &stale);
  container->Vtbl->GetChildList(container, list);
  fprintf(out, "%s child list %d:", what, list->Vtbl->GetCount(list));
  for (int32_t i = 0; i < list->Vtbl->GetCount(list); ++i) {
    BRValue value = list->Vtbl->Get(list, i);
    IBRControl *control = NULL;
    if (value.Kind == BRAVEL_VALUE_INTERFACE &&
        value.Value.Interface->Vtbl->QueryInterface(value.Value.Interface, &IID_IBRControl, (void **)&control) == 0) {
      fputs(" ", out);
      PrintText(out, control->Vtbl->GetPropertyValue(control, NameText));
      control->Vtbl->Release(control);
    } else {
      char text[32] = " ";
      AppendValue(text, sizeof text, &value);
      fputs(text, out);
    }
    BRValueClear(&value);
  }
  fputs("\n", out);
  list->Vtbl->Release(list);
}

/* Each table's port and field names; on the first table's list a string
   list's count, an added pair read back by index and by name, and reads
   and writes outside the list, which answer nothing. A form item is no
   database item. */
static void WalkTables(FILE *out, IBRProject *project) {
  BRChar buffer[32];
  int32_t tables = project->Vtbl->GetTablesCount(project);
  for (int32_t i = 0; i < tables; ++i) {
    IBRProjectItem *table = project->Vtbl->GetTable(project, i);
    IBRDatabaseItem *data = NULL;
    if (table->Vtbl->QueryInterface(table, &IID_IBRDatabaseItem, (void **)&data) != 0 || !data) {
      fputs("table without database item\n", out);
      table->Vtbl->Release(table);
      continue;
    }
    IBRStrings *names = data->Vtbl->GetPortAndFieldNames(data);
    fputs("table ", out);
    PrintText(out, table->Vtbl->GetName(table));
    fputs(" ports ", out);
    PrintText(out, names->Vtbl->GetCommaText(names));
    fputs("\n", out);
    if (i == 0) {
      /* The database item answers for its item and its kind again. */
      IBRProjectItem *back = NULL, *marker = NULL, *other = NULL;
      data->Vtbl->QueryInterface(data, &IID_IBRProjectItem, (void **)&back);
      data->Vtbl->QueryInterface(data, &IID_IBRTableItem, (void **)&marker);
      data->Vtbl->QueryInterface(data, &IID_IBRFormItem, (void **)&other);
      fputs("database item of ", out);
      PrintText(out, back ? back->Vtbl->GetName(back) : NULL);
      fprintf(out, " table %d form %d\n", marker != NULL, other != NULL);
      if (back)
        back->Vtbl->Release(back);
      if (marker)
        marker->Vtbl->Release(marker);
      int32_t count = names->Vtbl->GetCount(names);
      int32_t added = names->Vtbl->Add(names, Wide("Probe=1", buffer));
      fprintf(out, "strings count %d add %d read ", count, added);
      PrintText(out, names->Vtbl->Get(names, added));
      fputs(" value ", out);
      PrintText(out, names->Vtbl->GetValue(names, Wide("Probe", buffer)));
      BRChar *past = names->Vtbl->Get(names, 100);
      names->Vtbl->Put(names, 100, Wide("Lost", buffer));
      names->Vtbl->Delete(names, -1);
      names->Vtbl->Free(names);
      fprintf(out, " past the end %s count now %d\n", past ? "read" : "none", names->Vtbl->GetCount(names));
      free(past);
    }
    names->Vtbl->Release(names);
    data->Vtbl->Release(data);
    table->Vtbl->Release(table);
  }
  IBRProjectItem *form = project->Vtbl->GetWebForm(project, 0);
  void *data = NULL;
  if (form) {
    fprintf(out, "form database item %d\n", form->Vtbl->QueryInterface(form, &IID_IBRDatabaseItem, &data) == 0);
    form->Vtbl->Release(form);
  }
}

/* The form's first control (a button in the theme's default style) read
   through its effect as a gradient: its colours and mode; a
   transformation it lacks answers none; once its effects are cleared the
   held object reads 0 and the gradient is gone. */
static void ReadGradient(FILE *out, IBRProjectItem *form) {
  IBRForm *design = NULL;
  IBRContainer *top = NULL;
  BRChar buffer[32];
  form->Vtbl->OpenEditor(form);
  if (form->Vtbl->QueryInterface(form, &IID_IBRForm, (void **)&design) != 0 || !design)
    return;
  design->Vtbl->QueryInterface(design, &IID_IBRContainer, (void **)&top);
  IBRControl *button = top ? top->Vtbl->GetChild(top, 0) : NULL;
  if (button) {
    IBRImageEffects *effects = button->Vtbl->GetImageEffects(button);
    IBRImageEffect_Gradient *gradient =
        (IBRImageEffect_Gradient *)effects->Vtbl->GetEffect(effects, Wide("GradientTransform", buffer));
    fputs("styled ", out);
    PrintText(out, button->Vtbl->GetPropertyValue(button, NameText));
    if (gradient) {
      fprintf(out, " gradient start %06X end %06X mode %d; reflection none %d\n",
              (unsigned)gradient->Vtbl->GetStartColor(gradient), (unsigned)gradient->Vtbl->GetEndColor(gradient),
              gradient->Vtbl->GetMode(gradient),
              effects->Vtbl->GetEffect(effects, Wide("ReflectionTransform", buffer)) == NULL);
      effects->Vtbl->Clear(effects);
      fprintf(out, "styled cleared: held mode %d, gradient none %d\n", gradient->Vtbl->GetMode(gradient),
              effects->Vtbl->GetEffect(effects, Wide("GradientTransform", buffer)) == NULL);
      gradient->Vtbl->Release(gradient);
    } else {
      fputs(" without gradient\n", out);
    }
    effects->Vtbl->Release(effects);
    button->Vtbl->Release(button);
  }
  if (top)
    top->Vtbl->Release(top);
  design->Vtbl->Release(design);
}

/* The document values of an open design on one line: its data source,
   SQL filter and parameters in brackets ("none" for NULL), then the twelve
   column, record and layout values in the table's order. */
static void PrintDocument(FILE *out, IBRForm *design) {
  BRChar *texts[3] = {design->Vtbl->GetDataSource(design), design->Vtbl->GetSQLFilter(design),
                      design->Vtbl->GetParameters(design)};
  for (int i = 0; i < 3; ++i) {
    if (!texts[i]) {
      fputs(" none", out);
      continue;
    }
    fputs(" [", out);
    PrintText(out, texts[i]);
    fputs("]", out);
  }
  fputs(" values", out);
  for (int i = 0; i < 12; ++i)
    fprintf(out, " %d", design->Vtbl->GetColumnValue[i](design));
  fputs("\n", out);
}

/* The item's design opened, its document values, then the same after
   writing a data source, a filter, parameters and the (index, value)
   pairs of writes (ending at index -1). */
static void WriteDocument(FILE *out, IBRProject *project, const char *name, const int32_t *writes) {
  BRChar buffer[64];
  IBRProjectItem *item = project->Vtbl->FindItem(project, Wide(name, buffer), 0);
  IBRForm *design = NULL;
  if (!item) {
    fprintf(out, "document %s missing\n", name);
    return;
  }
  item->Vtbl->OpenEditor(item);
  if (item->Vtbl->QueryInterface(item, &IID_IBRForm, (void **)&design) != 0 || !design) {
    fprintf(out, "document %s without design\n", name);
    item->Vtbl->Release(item);
    return;
  }
  fprintf(out, "document %s", name);
  PrintDocument(out, design);
  design->Vtbl->SetDataSource(design, Wide("Customers", buffer));
  design->Vtbl->SetSQLFilter(design, Wide("CITY = 'Oslo'", buffer));
  design->Vtbl->SetParameters(design, Wide("Region=North", buffer));
  for (; writes[0] >= 0; writes += 2)
    design->Vtbl->SetColumnValue[writes[0]](design, writes[1]);
  fprintf(out, "document %s written", name);
  PrintDocument(out, design);
  design->Vtbl->Release(design);
  item->Vtbl->Release(item);
}

/* Each top-level control of the form by name, then a panel made in the
   design with a button inside it, and what each answers. */
static void WalkDesign(FILE *out, IBRProjectItem *form) {
  IBRForm *design = NULL;
  IBRContainer *top = NULL;
  BRChar buffer[64];
  if (form->Vtbl->QueryInterface(form, &IID_IBRForm, (void **)&design) == 0)
    fputs("closed design answers a form\n", out);
  form->Vtbl->OpenEditor(form);
  fprintf(out, "editor open %d\n", form->Vtbl->EditorIsOpen(form));
  if (form->Vtbl->QueryInterface(form, &IID_IBRForm, (void **)&design) != 0 || !design) {
    fputs("no design\n", out);
    return;
  }
  if (design->Vtbl->QueryInterface(design, &IID_IBRContainer, (void **)&top) != 0 || !top) {
    fputs("no top container\n", out);
    design->Vtbl->Release(design);
    return;
  }
  int32_t count = top->Vtbl->GetChildCount(top);
  fprintf(out, "top controls %d\n", count);
  for (int32_t i = 0; i < count; ++i) {
    IBRControl *control = top->Vtbl->GetChild(top, i);
    fputs("control ", out);
    PrintText(out, control->Vtbl->GetPropertyValue(control, NameText));
    fputs("\n", out);
    control->Vtbl->Release(control);
  }
  if (top->Vtbl->GetChild(top, count) == NULL)
    fputs("child past the end: none\n", out);
  if (top->Vtbl->CreateControl(top, Wide("NoSuchControl", buffer)) == NULL)
    fputs("unknown class: none\n", out);
  IBRControl *panel = top->Vtbl->CreateControl(top, Wide("Container", buffer));
  if (!panel) {
    fputs("no panel\n", out);
  } else {
    fputs("panel ", out);
    PrintText(out, panel->Vtbl->GetPropertyValue(panel, NameText));
    fprintf(out, " control %d container %d ctlcontainer %d\n", Answers(panel, &IID_IBRControl),
            Answers(panel, &IID_IBRContainer), Answers(panel, &IID_IBRCtlContainer));
    IBRContainer *inside = NULL;
    IBRCtlContainer *look = NULL;
    panel->Vtbl->QueryInterface(panel, &IID_IBRContainer, (void **)&inside);
    panel->Vtbl->QueryInterface(panel, &IID_IBRCtlContainer, (void **)&look);
    if (inside && look) {
      look->Vtbl->SetCanGrow(look, 1);
      look->Vtbl->SetShrinkOnHide(look, 1);
      IBRControl *button = inside->Vtbl->CreateControl(inside, Wide("Button", buffer));
      panel->Vtbl->SetCaption(panel, Wide("Walked", buffer));
      fprintf(out, "panel children %d cangrow %d shrinkonhide %d\n", inside->Vtbl->GetChildCount(inside),
              look->Vtbl->GetCanGrow(look), look->Vtbl->GetShrinkOnHide(look));
      if (button) {
        IBRControl *parent = button->Vtbl->GetParentControl(button);
        fputs("button ", out);
        PrintText(out, button->Vtbl->GetPropertyValue(button, NameText));
        fprintf(out, " control %d container %d ctlcontainer %d\n", Answers(button, &IID_IBRControl),
                Answers(button, &IID_IBRContainer), Answers(button, &IID_IBRCtlContainer));
        IBRCtlButton *asButton = NULL;
        if (button->Vtbl->QueryInterface(button, &IID_IBRCtlButton, (void **)&asButton) == 0 && asButton) {
          asButton->Vtbl->SetGroupIndex(asButton, 2);
          asButton->Vtbl->SetDown(asButton, 1);
          fprintf(out, "button group %d down %d; panel ctlbutton %d\n", asButton->Vtbl->GetGroupIndex(asButton),
                  asButton->Vtbl->GetDown(asButton), Answers(panel, &IID_IBRCtlButton));
          /* The button's icon, written and read again through a second
             icon object. */
          IBRControlIcon *icon = asButton->Vtbl->GetIcon(asButton);
          BRChar picture[16];
          if (!icon) {
            fputs("button without icon\n", out);
            fclose(out);
            return;
          }
          icon->Vtbl->SetPicture(icon, Wide("star.png", picture));
          icon->Vtbl->SetHorzMargin(icon, 4);
          icon->Vtbl->SetHorzAlign(icon, 1);
          icon->Vtbl->Release(icon);
          icon = asButton->Vtbl->GetIcon(asButton);
          fputs("button icon ", out);
          PrintText(out, icon->Vtbl->GetPicture(icon));
          fprintf(out, " margin %d align %d\n", icon->Vtbl->GetHorzMargin(icon), icon->Vtbl->GetHorzAlign(icon));
          icon->Vtbl->Release(icon);
          asButton->Vtbl->Release(asButton);
        }
        if (parent) {
          fputs("button parent ", out);
          PrintText(out, parent->Vtbl->GetCaption(parent));
          fputs("\n", out);
          parent->Vtbl->Release(parent);
        }
        button->Vtbl->Release(button);
      }
      /* A second button sent to the back comes first among the panel's
         children. */
      IBRControl *second = inside->Vtbl->CreateControl(inside, Wide("Button", buffer));
      if (second) {
        second->Vtbl->SendToBack(second);
        second->Vtbl->Release(second);
      }
      PrintChildList(out, "panel", inside);
      PrintChildList(out, "top", top);
      fprintf(out, "top controls now %d\n", top->Vtbl->GetChildCount(top));
      /* Properties by name: enumerations by their names, a text that is no
         value of the type leaves the value alone; the border width in
         pixels. */
      BRChar layout[16], value[16];
      panel->Vtbl->SetPropertyValue(panel, Wide("Layout", layout), Wide("lVertFlow", value));
      panel->Vtbl->SetPropertyValue(panel, Wide("Layout", layout), Wide("Nonsense", value));
      fputs("panel layout ", out);
      PrintText(out, panel->Vtbl->GetPropertyValue(panel, Wide("Layout", layout)));
      fprintf(out, " container layout %d\n", inside->Vtbl->GetLayout(inside));
      panel->Vtbl->SetBorderStyle(panel, 1);
      panel->Vtbl->SetBorderWidth(panel, 529);
      panel->Vtbl->SetBounds(panel, 2000, 2000, 60000, 30000);
      int32_t left = 0, top = 0, width = 0, height = 0;
      panel->Vtbl->GetClient(panel, &left, &top, &width, &height);
      fprintf(out, "panel bounds %d %d %d %d client %d %d %d %d\n", panel->Vtbl->GetLeft(panel),
              panel->Vtbl->GetTop(panel), panel->Vtbl->GetWidth(panel), panel->Vtbl->GetHeight(panel), left, top, width,
              height);
      fprintf(out, "panel border %d pixels\n", panel->Vtbl->GetBorderWidth(panel));
    }
    if (inside)
      inside->Vtbl->Release(inside);
    if (look)
      look->Vtbl->Release(look);
    panel->Vtbl->Release(panel);
  }
  /* A container set made here comes with its ribbon holding one page, as
     one the designer places. */
  IBRControl *set = top->Vtbl->CreateControl(top, Wide("ContainerSet", buffer));
  IBRContainer *setChildren = NULL;
  if (set)
    set->Vtbl->SetBounds(set, 70000, 2000, 53000, 26000);
  if (set && set->Vtbl->QueryInterface(set, &IID_IBRContainer, (void **)&setChildren) == 0 && setChildren) {
    IBRControl *ribbon = setChildren->Vtbl->GetChild(setChildren, 0);
    IBRContainer *pages = NULL;
    if (ribbon && ribbon->Vtbl->QueryInterface(ribbon, &IID_IBRContainer, (void **)&pages) == 0 && pages) {
      fprintf(out, "set children %d pages %d\n", setChildren->Vtbl->GetChildCount(setChildren),
              pages->Vtbl->GetChildCount(pages));
      pages->Vtbl->Release(pages);
    }
    if (ribbon)
      ribbon->Vtbl->Release(ribbon);
    setChildren->Vtbl->Release(setChildren);
  }
  if (set)
    set->Vtbl->Release(set);
  /* An edit and a label through their own interfaces; a menu's drop-down
     answers IBRDropDown and no container interface. */
  IBRControl *edit = top->Vtbl->CreateControl(top, Wide("TextEdit", buffer));
  IBRControl *label = top->Vtbl->CreateControl(top, Wide("TextLabel", buffer));
  IBRControl *menu = top->Vtbl->CreateControl(top, Wide("Menu", buffer));
  IBRCtlEdit *asEdit = NULL;
  IBRCtlLabel *asLabel = NULL;
  if (edit && label && menu && edit->Vtbl->QueryInterface(edit, &IID_IBRCtlEdit, (void **)&asEdit) == 0 &&
      label->Vtbl->QueryInterface(label, &IID_IBRCtlLabel, (void **)&asLabel) == 0) {
    edit->Vtbl->SetBounds(edit, 130000, 2000, 40000, 6350);
    label->Vtbl->SetBounds(label, 130000, 12000, 40000, 6350);
    menu->Vtbl->SetBounds(menu, 180000, 2000, 30000, 6350);
    asEdit->Vtbl->SetText(asEdit, Wide("typed", buffer));
    asEdit->Vtbl->SetMaxLength(asEdit, 12);
    asLabel->Vtbl->SetWordWrap(asLabel, 1);
    asLabel->Vtbl->SetDataField(asLabel, Wide("NAME", buffer));
    fputs("edit text ", out);
    PrintText(out, asEdit->Vtbl->GetText(asEdit));
    fprintf(out, " maxlength %d label wordwrap %d field ", asEdit->Vtbl->GetMaxLength(asEdit),
            asLabel->Vtbl->GetWordWrap(asLabel));
    PrintText(out, asLabel->Vtbl->GetDataField(asLabel));
    fprintf(out, "; edit label %d label edit %d menu dropdown %d container %d\n", Answers(edit, &IID_IBRCtlLabel),
            Answers(label, &IID_IBRCtlEdit), Answers(menu, &IID_IBRDropDown), Answers(menu, &IID_IBRContainer));
    /* The label's font and the edit's padding. */
    IBRFont *font = label->Vtbl->GetFont(label);
    IBRMargins *padding = edit->Vtbl->GetPadding(edit);
    font->Vtbl->SetSize(font, 14);
    font->Vtbl->SetStyle(font, 1);
    padding->Vtbl->SetLeft(padding, 3);
    padding->Vtbl->SetBottom(padding, 2);
    IBRFont *again = label->Vtbl->GetFont(label);
    fprintf(out, "label font size %d style %d; edit padding %d %d %d %d\n", again->Vtbl->GetSize(again),
            again->Vtbl->GetStyle(again), padding->Vtbl->GetLeft(padding), padding->Vtbl->GetTop(padding),
            padding->Vtbl->GetRight(padding), padding->Vtbl->GetBottom(padding));
    again->Vtbl->Release(again);
    font->Vtbl->Release(font);
    padding->Vtbl->Release(padding);
    /* A label without an effect: clearing its effects changes nothing. */
    IBRImageEffects *effects = label->Vtbl->GetImageEffects(label);
    effects->Vtbl->Clear(effects);
    fprintf(out, "label effects cleared, no gradient %d\n",
            effects->Vtbl->GetEffect(effects, Wide("Gradient", buffer)) == NULL);
    effects->Vtbl->Release(effects);
    /* The menu's parts: its button and its bar, as controls of their own
       kinds. */
    IBRDropDown *drop = NULL;
    if (menu->Vtbl->QueryInterface(menu, &IID_IBRDropDown, (void **)&drop) == 0 && drop) {
      IBRControl *button = drop->Vtbl->GetButton(drop), *bar = drop->Vtbl->GetContainer(drop);
      if (button && bar) {
        fputs("menu button ", out);
        PrintText(out, button->Vtbl->GetPropertyValue(button, NameText));
        fputs(" caption ", out);
        PrintText(out, button->Vtbl->GetCaption(button));
        fprintf(out, " ctlbutton %d; bar container %d\n", Answers(button, &IID_IBRCtlButton),
                Answers(bar, &IID_IBRContainer));
        /* The menu's icon is its button's: written through the one, read
           through the other; its arrow is the split button's icon. */
        IBRControlIcon *icon = drop->Vtbl->GetIcon(drop), *arrow = drop->Vtbl->GetArrowIcon(drop);
        IBRCtlButton *asButton = NULL;
        if (icon && arrow && button->Vtbl->QueryInterface(button, &IID_IBRCtlButton, (void **)&asButton) == 0) {
          icon->Vtbl->SetPicture(icon, Wide("star.png", buffer));
          IBRControlIcon *own = asButton->Vtbl->GetIcon(asButton);
          fputs("menu icon through its button ", out);
          PrintText(out, own->Vtbl->GetPicture(own));
          fputs("; arrow [", out);
          PrintText(out, arrow->Vtbl->GetPicture(arrow));
          arrow->Vtbl->SetPicture(arrow, Wide("down.png", buffer));
          fputs("] then ", out);
          PrintText(out, arrow->Vtbl->GetPicture(arrow));
          fputs(", icon ", out);
          PrintText(out, icon->Vtbl->GetPicture(icon));
          fputs("\n", out);
          own->Vtbl->Release(own);
          asButton->Vtbl->Release(asButton);
        }
        if (icon)
          icon->Vtbl->Release(icon);
        if (arrow)
          arrow->Vtbl->Release(arrow);
      }
      if (button)
        button->Vtbl->Release(button);
      if (bar)
        bar->Vtbl->Release(bar);
      drop->Vtbl->Release(drop);
    }
    asEdit->Vtbl->Release((IBRCtlEdit *)asEdit);
    asLabel->Vtbl->Release(asLabel);
  }
  if (edit)
    edit->Vtbl->Release(edit);
  if (label)
    label->Vtbl->Release(label);
  if (menu)
    menu->Vtbl->Release(menu);
  /* A placed menu bar's first menu sizes to its caption: a longer one
     makes it wider, the bar too. */
  IBRControl *menuBar = top->Vtbl->CreateControl(top, Wide("MenuBar", buffer));
  IBRContainer *menus = NULL;
  if (menuBar && menuBar->Vtbl->QueryInterface(menuBar, &IID_IBRContainer, (void **)&menus) == 0 && menus) {
    menuBar->Vtbl->SetBounds(menuBar, 180000, 12000, 30000, 6350);
    IBRControl *first = menus->Vtbl->GetChild(menus, 0);
    if (first) {
      int32_t menuWidth = first->Vtbl->GetWidth(first), barWidth = menuBar->Vtbl->GetWidth(menuBar);
      first->Vtbl->SetCaption(first, Wide("Preferences and Settings", buffer));
      fprintf(out, "menu wider with a longer caption %d bar wider %d\n", first->Vtbl->GetWidth(first) > menuWidth,
              menuBar->Vtbl->GetWidth(menuBar) > barWidth);
      first->Vtbl->Release(first);
    }
    menus->Vtbl->Release(menus);
  }
  if (menuBar)
    menuBar->Vtbl->Release(menuBar);
  /* An auto-sizing menu item sizes again when its icon changes: a picture
     beside the caption widens it, centred it takes no room. */
  IBRControl *menuItem = top->Vtbl->CreateControl(top, Wide("MenuItem", buffer));
  IBRCtlButton *itemButton = NULL;
  if (menuItem && menuItem->Vtbl->QueryInterface(menuItem, &IID_IBRCtlButton, (void **)&itemButton) == 0 &&
      itemButton) {
    BRChar name[16], value[16];
    menuItem->Vtbl->SetBounds(menuItem, 180000, 22000, 20000, 6350);
    menuItem->Vtbl->SetPropertyValue(menuItem, Wide("AutoSize", name), Wide("True", value));
    const int32_t plain = menuItem->Vtbl->GetWidth(menuItem);
    IBRControlIcon *icon = itemButton->Vtbl->GetIcon(itemButton);
    icon->Vtbl->SetHorzMargin(icon, 4);
    icon->Vtbl->SetHorzAlign(icon, 0);
    icon->Vtbl->SetPicture(icon, Wide("red.png", value));
    const int32_t beside = menuItem->Vtbl->GetWidth(menuItem);
    icon->Vtbl->SetHorzAlign(icon, 2);
    fprintf(out, "menu item wider with an icon beside %d, as before centred %d\n", beside > plain,
            menuItem->Vtbl->GetWidth(menuItem) == plain);
    icon->Vtbl->Release(icon);
    itemButton->Vtbl->Release(itemButton);
  }
  if (menuItem)
    menuItem->Vtbl->Release(menuItem);
  /* A list box's and a combo box's items: written through one items
     object, read through another; once the combo box is freed its items
     answer nothing. */
  IBRControl *listBox = top->Vtbl->CreateControl(top, Wide("ListBox", buffer));
  IBRControl *combo = top->Vtbl->CreateControl(top, Wide("ComboBox", buffer));
  IBRCtlListBox *asList = NULL;
  IBRCtlCombobox *asCombo = NULL;
  if (listBox && combo && listBox->Vtbl->QueryInterface(listBox, &IID_IBRCtlListBox, (void **)&asList) == 0 &&
      combo->Vtbl->QueryInterface(combo, &IID_IBRCtlCombobox, (void **)&asCombo) == 0) {
    listBox->Vtbl->SetBounds(listBox, 130000, 22000, 40000, 20000);
    IBRStrings *items = asList->Vtbl->GetItems(asList);
    items->Vtbl->Add(items, Wide("Red", buffer));
    items->Vtbl->Add(items, Wide("Green", buffer));
    items->Vtbl->Insert(items, 0, Wide("Blue", buffer));
    items->Vtbl->Insert(items, 9, Wide("Lost", buffer));
    IBRStrings *again = asList->Vtbl->GetItems(asList);
    fprintf(out, "list items %d first ", again->Vtbl->GetCount(again));
    PrintText(out, again->Vtbl->Get(again, 0));
    fputs(" text ", out);
    PrintText(out, again->Vtbl->GetCommaText(again));
    fputs("\n", out);
    again->Vtbl->Release(again);
    items->Vtbl->Release(items);
    IBRStrings *choices = asCombo->Vtbl->GetItems(asCombo);
    choices->Vtbl->SetCommaText(choices, Wide("Small,Large", buffer));
    int32_t before = choices->Vtbl->GetCount(choices);
    combo->Vtbl->Free(combo);
    fprintf(out, "combo items %d, freed %d add %d\n", before, choices->Vtbl->GetCount(choices),
            choices->Vtbl->Add(choices, Wide("Huge", buffer)));
    choices->Vtbl->Release(choices);
  }
  if (asList)
    asList->Vtbl->Release(asList);
  if (asCombo)
    asCombo->Vtbl->Release(asCombo);
  if (listBox)
    listBox->Vtbl->Release(listBox);
  if (combo)
    combo->Vtbl->Release(combo);
  /* A container gone leaves the list it is given as it was (no list at
     all is none of its business). */
  IBRControl *gone = top->Vtbl->CreateControl(top, Wide("Container", buffer));
  IBRContainer *goneChildren = NULL;
  if (gone && gone->Vtbl->QueryInterface(gone, &IID_IBRContainer, (void **)&goneChildren) == 0 && goneChildren) {
    gone->Vtbl->Free(gone);
    goneChildren->Vtbl->GetChildList(goneChildren, NULL);
    PrintChildList(out, "freed panel", goneChildren);
    goneChildren->Vtbl->Release(goneChildren);
  }
  if (gone)
    gone->Vtbl->Release(gone);
  top->Vtbl->Release(top);
  design->Vtbl->Release(design);
}

/* The scheme's colour of a part as a pixel of the library's picture. */
static uint32_t PixelOf(IBRColorScheme *scheme, int32_t part, int32_t state) {
  uint32_t c = (uint32_t)scheme->Vtbl->GetPartColor(scheme, part, state);
  return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

/* The current scheme's button highlight drawn into a picture of the
   library's own, a pixel wider per row than drawn: pressed, its border on
   the rectangle's corner; active, its face there; normal, nothing; around
   the rectangle and without a picture, nothing either. */
static void DrawHighlights(FILE *out, IBRColorScheme *scheme) {
  enum { Width = 8, Height = 6, Row = 9, Untouched = 0x00ABCDEF };
  uint32_t pixels[Row * Height];
  BRDeviceContext dc = {pixels, Width, Height, Row * 4};
  const BRRect rect = {1, 1, 7, 5};
  const int32_t states[3] = {4, 3, 0};
  uint32_t corner[3];
  int outside = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < Row * Height; ++k)
      pixels[k] = Untouched;
    scheme->Vtbl->DrawButtonHighLight(scheme, &dc, &rect, states[i]);
    corner[i] = pixels[Row + 1];
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Row; ++x)
        if ((x < 1 || x >= 7 || y < 1 || y >= 5) && pixels[y * Row + x] != Untouched)
          ++outside;
  }
  scheme->Vtbl->DrawButtonHighLight(scheme, NULL, &rect, 4);
  scheme->Vtbl->DrawButtonHighLight(scheme, &dc, NULL, 4);
  fprintf(out, "button highlight pressed border %d active face %d normal untouched %d, drawn outside %d\n",
          corner[0] == PixelOf(scheme, 1018, 4), corner[1] == PixelOf(scheme, 1012, 3), corner[2] == Untouched,
          outside);
}

void BravelAutomationStart(void) {
  const char *fileName = getenv("BRAVEL_AUTOMATION_OUT");
  FILE *out = fileName ? fopen(fileName, "w") : NULL;
  if (!out)
    return;
  IBRIDE *(*get)(void) = (IBRIDE * (*)(void)) dlsym(RTLD_DEFAULT, "IDEAPI_GetBravelIDE");
  if (!get) {
    fputs("no export\n", out);
    fclose(out);
    return;
  }
  IBRIDE *ide = get();
  WalkLists(out);
  IBRColorScheme *scheme = ide->Vtbl->GetCurrentColorScheme(ide);
  fprintf(out, "colour scheme %d\n", scheme != NULL);
  if (scheme) {
    DrawHighlights(out, scheme);
    scheme->Vtbl->Release(scheme);
  }
  /* A package's settings: written in a nested bracket, read back by a
     second object; a key never written is empty. */
  BRChar package[32], key[16], value[16];
  IBRPackageSettings *settings = ide->Vtbl->GetPackageSettings(ide, Wide("{ProbePackage}", package));
  settings->Vtbl->BeginWrite(settings);
  settings->Vtbl->BeginWrite(settings);
  settings->Vtbl->SetSetting(settings, Wide("Colour", key), Wide("Teal", value));
  settings->Vtbl->EndWrite(settings);
  settings->Vtbl->EndWrite(settings);
  settings->Vtbl->Release(settings);
  settings = ide->Vtbl->GetPackageSettings(ide, package);
  fputs("setting ", out);
  PrintText(out, settings->Vtbl->GetSetting(settings, Wide("Colour", key)));
  fputs(" unwritten [", out);
  PrintText(out, settings->Vtbl->GetSetting(settings, Wide("Size", key)));
  fputs("]\n", out);
  settings->Vtbl->Release(settings);
  IBRProject *project = ide->Vtbl->GetCurrentProject(ide);
  if (!project) {
    fputs("no project\n", out);
  } else {
    int32_t forms = project->Vtbl->GetWebFormsCount(project);
    fprintf(out, "forms %d tables %d modules %d\n", forms, project->Vtbl->GetTablesCount(project),
            project->Vtbl->GetModulesCount(project));
    for (int32_t i = 0; i < forms; ++i) {
      IBRProjectItem *form = project->Vtbl->GetWebForm(project, i);
      void *marker = NULL, *page = NULL;
      int32_t isForm = form->Vtbl->QueryInterface(form, &IID_IBRFormItem, &marker) == 0;
      int32_t isPage = form->Vtbl->QueryInterface(form, &IID_IBRPageItem, &page) == 0;
      fputs("form ", out);
      PrintText(out, form->Vtbl->GetName(form));
      fprintf(out, " kind %d form %d page %d\n", form->Vtbl->GetItemKind(form), isForm, isPage);
      if (marker)
        ((IBRProjectItem *)marker)->Vtbl->Release((IBRProjectItem *)marker);
      form->Vtbl->Release(form);
    }
    IBRProjectItem *self = NULL;
    if (project->Vtbl->QueryInterface(project, &IID_IBRProjectItem, (void **)&self) == 0) {
      fputs("project ", out);
      PrintText(out, self->Vtbl->GetName(self));
      fprintf(out, " kind %d\n", self->Vtbl->GetItemKind(self));
      self->Vtbl->Release(self);
    }
    if (project->Vtbl->GetWebForm(project, forms) == NULL)
      fputs("past the end: none\n", out);
    /* The build and packages folders lie in the project folder; a
       project here has no locale folder. */
    IBRProjectFolders *folders = project->Vtbl->Folders(project);
    BRChar *root = folders->Vtbl->Folder[0](folders), *build = folders->Vtbl->Folder[1](folders);
    BRChar *packages = folders->Vtbl->Folder[9](folders), *locale = folders->Vtbl->Folder[7](folders);
    size_t rootLength = 0, inside = root && build && packages;
    while (root && root[rootLength])
      ++rootLength;
    for (size_t i = 0; inside && i < rootLength; ++i)
      inside = build[i] == root[i] && packages[i] == root[i];
    fprintf(out, "folders inside the project %d locale none %d\n", (int)inside, locale == NULL);
    free(root);
    free(build);
    free(packages);
    free(locale);
    folders->Vtbl->Release(folders);
    WalkTables(out, project);
    IBRProjectItem *styled = project->Vtbl->FindItem(project, Wide("CustomerEdit", (BRChar[16]){0}), 0);
    if (styled) {
      ReadGradient(out, styled);
      styled->Vtbl->Release(styled);
    }
    /* A form's document takes every value (an own column width leaves the
       detail band's size; ordinals of no value are not written: view mode
       9, column layout 2); a report's has no record or layout values nor
       view mode; a page's none at all. */
    static const int32_t formWrites[] = {0, 3, 3, 50000, 5, 1, 5, 2, 7, 0, 8, 7, 9, 20, 10, 1, 10, 9, 11, 4, -1};
    static const int32_t otherWrites[] = {0, 2, 1, 500, 8, 7, 10, 1, 11, 4, -1};
    WriteDocument(out, project, "CustomerEdit", formWrites);
    WriteDocument(out, project, "Invoice", otherWrites);
    WriteDocument(out, project, "Home", otherWrites);
    IBRProjectItem *main = project->Vtbl->FindItem(project, Wide("Main", (BRChar[8]){0}), 0);
    if (main) {
      WalkDesign(out, main);
      main->Vtbl->Release(main);
    }
    project->Vtbl->Release(project);
  }
  ide->Vtbl->Release(ide);
  fclose(out);
}
