/* A library the tests load into the environment (--automation-library):
   it walks the open project through the automation interface and writes
   what it finds into the file BRAVEL_AUTOMATION_OUT names. */
#include "apps/bravel/api/BravelIDE.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static const BRGUID IID_IBRProjectItem = {0x1DC48231, 0x69D9, 0x4D7C, {0x9B, 0x1F, 0x30, 0xC2, 0x38, 0xA6, 0xCD, 0x39}};
static const BRGUID IID_IBRFormItem = {0x90461DA2, 0x00E2, 0x4F21, {0xA7, 0xD9, 0x4B, 0x1D, 0x1A, 0x38, 0xC3, 0xEC}};
static const BRGUID IID_IBRPageItem = {0xF9B5C18E, 0xFBD0, 0x43FF, {0xAF, 0x2A, 0x57, 0xB9, 0xCD, 0x45, 0xA5, 0x01}};

/* ASCII names only: enough for the sample. */
static void PrintText(FILE *out, BRChar *text) {
  for (BRChar *c = text; c && *c; ++c)
    fputc(*c < 128 ? (char)*c : '?', out);
  free(text);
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
    project->Vtbl->Release(project);
  }
  ide->Vtbl->Release(ide);
  fclose(out);
}
