/* The automation interface for libraries loaded into the environment, in
   plain C: interfaces are tables of functions in the interface's fixed
   method order (the three base methods first), objects are reference
   counted, texts are NUL-terminated UTF-16 that the caller frees with free().
   A library finds the root through the program's export:

     IBRIDE *(*get)(void) = dlsym(RTLD_DEFAULT, "IDEAPI_GetBravelIDE");

   The caller holds the only reference of every object it is given. An
   object refers to what it wraps by name and finds it again on every call:
   once that is gone (the project closed) calls answer 0 or NULL. Main
   thread only. */
#ifndef BRAVEL_IDE_H
#define BRAVEL_IDE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BRGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} BRGUID;

typedef uint16_t BRChar;

/* QueryInterface answers 0 and the interface, or 0x80004002 (no such
   interface) and NULL. */
#define BRAVEL_E_NOINTERFACE ((int32_t)0x80004002)

typedef struct IBRIDE IBRIDE;
typedef struct IBRProject IBRProject;
typedef struct IBRProjectItem IBRProjectItem;
typedef struct IBRProjectFolders IBRProjectFolders;

#define BRAVEL_IUNKNOWN_METHODS(T)                                                                          \
  int32_t (*QueryInterface)(T * self, const BRGUID *iid, void **object);                                   \
  uint32_t (*AddRef)(T * self);                                                                             \
  uint32_t (*Release)(T * self);

/* IBRIDE 3DBB9E2B-C750-41FC-BF92-3CF404FC4BDB; the handles are 0 (no
   platform windows) and the colour scheme and package settings NULL yet. */
typedef struct IBRIDEVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRIDE)
  uint32_t (*GetApplicationHandle)(IBRIDE *self);
  uint32_t (*GetApplicationIconHandle)(IBRIDE *self);
  uint32_t (*GetMainFormHandle)(IBRIDE *self);
  void *(*GetCurrentColorScheme)(IBRIDE *self);
  void *(*GetPackageSettings)(IBRIDE *self, const BRChar *packageID);
  IBRProject *(*GetCurrentProject)(IBRIDE *self);
} IBRIDEVtbl;
struct IBRIDE {
  const IBRIDEVtbl *Vtbl;
};

/* IBRProjectItem 1DC48231-69D9-4D7C-9B1F-30C238A6CD39; the item-kind
   interfaces (IBRFormItem ...) have no methods of their own and answer
   IBRProjectItem through QueryInterface. The editor operations, Save and
   Load do nothing yet and answer 0; GetItemKind, GetPackageID and GetName
   answer. */
typedef struct IBRProjectItemVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRProjectItem)
  int32_t (*GetItemKind)(IBRProjectItem *self);
  int32_t (*GetOpenEditorMode)(IBRProjectItem *self);
  BRChar *(*GetPackageID)(IBRProjectItem *self);
  void (*OpenEditor)(IBRProjectItem *self);
  void (*CloseEditor)(IBRProjectItem *self);
  int32_t (*EditorIsOpen)(IBRProjectItem *self);
  int32_t (*Save)(IBRProjectItem *self);
  void (*Load)(IBRProjectItem *self);
  int32_t (*IsMiscellaneous)(IBRProjectItem *self);
  int32_t (*HasBrowserCode)(IBRProjectItem *self);
  int32_t (*HasServerCode)(IBRProjectItem *self);
  BRChar *(*GetName)(IBRProjectItem *self);
  int32_t (*GetLanguage)(IBRProjectItem *self);
} IBRProjectItemVtbl;
struct IBRProjectItem {
  const IBRProjectItemVtbl *Vtbl;
};

/* IBRProject 0E98A289-25CB-4CB6-8E7B-C1537A3B98A3 */
typedef struct IBRProjectVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRProject)
  int32_t (*GetTablesCount)(IBRProject *self);
  int32_t (*GetQueriesCount)(IBRProject *self);
  int32_t (*GetWebReportsCount)(IBRProject *self);
  int32_t (*GetWebFormsCount)(IBRProject *self);
  int32_t (*GetWebPagesCount)(IBRProject *self);
  int32_t (*GetModulesCount)(IBRProject *self);
  int32_t (*GetWebMethodsCount)(IBRProject *self);
  int32_t (*GetWidgetsCount)(IBRProject *self);
  IBRProjectItem *(*GetTable)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetQuery)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebReport)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebForm)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebPage)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetModule)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWebMethod)(IBRProject *self, int32_t index);
  IBRProjectItem *(*GetWidget)(IBRProject *self, int32_t index);
  IBRProjectItem *(*FindItem)(IBRProject *self, const BRChar *name, int32_t withProject);
  IBRProjectFolders *(*Folders)(IBRProject *self);
} IBRProjectVtbl;
struct IBRProject {
  const IBRProjectVtbl *Vtbl;
};

/* IBRProjectFolders 43794BFE-BD85-4E66-962F-00947DDF6EAB; only RootFolder
   answers yet, the other folders give NULL. */
typedef struct IBRProjectFoldersVtbl {
  BRAVEL_IUNKNOWN_METHODS(IBRProjectFolders)
  BRChar *(*Folder[15])(IBRProjectFolders *self);
} IBRProjectFoldersVtbl;
struct IBRProjectFolders {
  const IBRProjectFoldersVtbl *Vtbl;
};

/* The program's export. */
IBRIDE *IDEAPI_GetBravelIDE(void);

#ifdef __cplusplus
}
#endif

#endif
