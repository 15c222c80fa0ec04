// Starts the environment (offscreen or on the display it is given), replays
// a script of actions, keys, drops and robot events, checks expectations,
// and writes the state it ends with as JSON.
//
//   bravel_shelldriver [--fresh-home DIR | --home DIR] SCRIPT [OUT.json]
//
// Script lines (blank lines and "#" comments are skipped; ${DIR} is the
// script's folder, ${BRAVEL_CONFIG_FILE} the configuration file, any other
// ${NAME} the environment variable; a word with blanks is written in double
// quotes):
//   setup config KEY=VALUE...  configuration file with these "General" keys
//   setup ini SECTION KEY VALUE  one value of the configuration file
//   setup options KEY VALUE    one value of the environment options (the
//                              options file's "EnvironmentOptions" section)
//   setup config-text TEXT     configuration file holding TEXT
//   setup pidfolder dead|live  a per-process folder of a dead / running process
//   setup file PATH TEXT       a file holding TEXT
//   setup bytes PATH HEX       a file holding the bytes HEX writes in pairs of
//                              hexadecimal digits
//   setup remove PATH          no file PATH (a fresh home's configuration
//                              holds "WelcomePage" off: remove it to start
//                              on the program's defaults)
//   setup framework DIR        the framework folder the environment uses
//   setup themes DIR           the folder of the installed themes
//   setup layout TEXT          the dock layout file, "|" for a line break
//   setup copy FROM TO         a copy of the folder FROM (a project to open)
//   setup customcontrols FROM  a copy of the folder FROM as the user's
//                              custom-controls folder (scripts)
//   setup argument TEXT        one more command-line argument of the program
//   setup splashshot FILE      the picture of the start-up's splash, saved
//   setup held ctrl|shift...   keys held down as the main window is made
//                              (offscreen only; key themes.authoring: the
//                              theme-authoring mode, 1 or 0)
//   module NAME | update | key KEYS | action NAME | paramaction NAME MODULE TEXT
//   ribbon context NAME [TAB] | ribbon tab CAPTION | ribbon click NAME
//   crash segv                 a segmentation fault in the driver's process
//                              (the crash reporter's check)
//   crashreports               offers the waiting crash reports again
//   threadthrow TEXT           a tracked background thread ends by an
//                              exception with TEXT (key exception.details: the
//                              last exception dialog's message and details)
//   gallery open|hover NAME|click NAME|close|fire  works the colour-scheme
//                              gallery; "fire" is its preview timer's time-out
//                              (keys colorscheme, gallery.pending, gallery.timer)
//   debugsession start|pause|value NAME VALUE  a debug session on a stand-in
//                              of the server side's engine: started (running),
//                              paused, a value it answers (keys
//                              debug.breakpoints, debug.state, watches,
//                              editor.breakpoints; debug.scriptbreakpoints:
//                              their places in the scripts, "file:line")
//   debugrun prepare|ready|stop|ended  a session of the real engine (Run):
//                              the browser side left out, the waits for the
//                              program's answer, the next reported stop and
//                              the end (key debug.execution: the code
//                              views' execution points, "item:line");
//                              "debugrun browser" follows the start with the
//                              browser side kept, "debugrun window" waits
//                              for the built-in browser's window and its
//                              page, "debugrun pause" for the browser
//                              side's pause (debug.state 4 or 5),
//                              "debugrun resumed" until it runs on
//   browsershot FILE           saves the built-in browser's window
//   request NAME METHOD PATH [BODY]  curl to the running program in the
//                              background; "request NAME wait" waits for
//                              its answer (key request.NAME); "request NAME
//                              zeep WSDL OPERATION [JSON]" calls OPERATION
//                              through the WSDL document with python3-zeep
//                              (scripts/SoapCall.py), the answer as JSON
//   browse NAME PATH           headless Chromium loads PATH of the running
//                              program (a project without server side:
//                              of the local host) in the background; "browse NAME wait
//                              [TEXT]" waits for it (keys browse.NAME: the
//                              document after its load; browse.NAME.console:
//                              the console's messages, "|" between;
//                              browse.NAME.count: how often TEXT stands in it);
//                              "browse NAME PATH click ID [upload FILE]"
//                              clicks the element ID once it shows, after
//                              giving the page's file field FILE (the page
//                              then in BRAVEL_SHOT_DIR/browse-NAME.png)
//   setcode ITEM [browser|design] FILE  FILE's text becomes a closed item's
//                              stored server code (browser code; a widget's
//                              design-time code; "setbrowsercode
//                              ITEM FILE" the same); "getcode ITEM [browser]
//                              FILE" writes the stored code into FILE
//   ribbon item NAME           the active tab's button NAME (action or caption):
//                              keys ribbon.item.enabled, ribbon.item.down (a
//                              button shown down), ribbon.item.tip
//   ribbon shot FILE           the ribbon's own picture
//   ribbon fit DIR             selects every context's every tab in turn
//                              and saves the ribbon's picture of each in DIR
//                              (keys ribbon.cut: "CONTEXT/TAB: CAPTION" of
//                              each caption shown cut, "|" between;
//                              ribbon.compact: the tabs drawn compact;
//                              ribbon.width)
//   ribbon gallery NAME ENTRY  opens the ribbon's gallery menu NAME and chooses
//                              its entry ENTRY, "-" none (key gallery.NAME: the
//                              entries; gallery.NAME.ENTRY: 1 or 0 as it is
//                              enabled, a blank and its caption;
//                              gallery.NAME.columns: a form gallery's columns;
//                              gallery.NAME.pictures: the entries with one)
//   ribbon combo NAME [TEXT]   the text of the ribbon's combo NAME (key
//                              combo.NAME, "(disabled)" when off; its list
//                              in combo.NAME.items, "," between), then TEXT
//   fontfamily NAME            whether this process's font table has the
//                              family NAME (key font.process) and whether
//                              fc-list, run as another process, lists it
//                              (key font.system): 1 or 0
//                              typed into it and Enter pressed
//   ribbon galleryopen|galleryhover|galleryclick|galleryleave|galleryfire NAME [ENTRY]
//                              works a gallery controller's drop-down (or a
//                              ribbon gallery combo box's, NAME the box): open,
//                              rest on ENTRY, click it, close, its running
//                              timers' time-out (key gallery.NAME.timers)
//   ribbon galleryshot NAME FILE  the gallery's drop-down as it shows, in FILE
//   ribbon quickbelow          the ribbon's context, active tab, a click on an
//                              item of the active tab (action or caption),
//                              the quick-access toolbar below the ribbon
//                              (keys ribbon.*: tabs, active, groups of the
//                              active tab, tab.CAPTION, quick, rebuilds)
//   drop FILE... | recent FILE | shortcut ACTION [TEXT]
//                              (keys recent.projects, recent.files: the
//                              recent lists' paths oldest first;
//                              recent.projectlines, recent.filelines: their
//                              stored lines, "|" between; recent.menu: the
//                              application menu's recent entries)
//   robot KIND [forced] [ITEMKIND NAME [OLDNAME]] | screenshot FILE [screen] | makedir PATH
//   middleclick N [ctrl]       release the middle button over tab N
//   closetab N | answer yes|no|cancel|ignore (the save question's answer, from now on)
//   confirm yes|no             the answer of the next Yes/No question (without
//                              one such a question is not answered Yes)
//   makepackage FILE PREFIX NAME:KIND...  a package file made from a new
//                              package project (beside it) with these items
//   answer A B... C            A, B ... answer the next questions, one each,
//                              then C from then on
//   closetab N worker          the save question shown for real while a worker
//                              hands the main thread an action that answers it
//   modify N                   marks the frames of tab N's item modified
//   panel NAME show|hide|toggle
//   input TEXT                 the text the next input box is given
//   outputclick TEXT           double-clicks the first Output line holding
//                              TEXT
//   debugpanel NAME action ACTION | select ROW | doubleclick ROW | expand (a ROW is a number path or a top-level row's text)
//                              PATH | key Return|Insert|Delete
//                              a debug panel's command (keys
//                              debugpanel.NAME: its rows, "|" between;
//                              debugpanel.BreakPts.changes)
//   makeproject FILE NAME:KIND[=SOURCE]...  closes the open project, makes a
//                              new stored project with these
//                              items (new sources, or the server code read
//                              from the file SOURCE), closed
//   openitem NAME              opens an item of the open project in a tab
//   projectview NAME           opens NAME from the project view (as a double
//                              click on its button)
//   projectkey NAME[,NAME] KEYS  selects the buttons captioned NAME in the
//                              project view ("-" selects none) and presses
//                              KEYS there
//   projectmenu NAME CHOICE    right-clicks NAME in the project view and
//                              chooses CHOICE from its menu
//   showproject                the project's tab becomes the current one
//   projectshot FILE           the picture of the project view
//   thumbnailshot NAME FILE    the project view's cached large picture of
//                              item NAME, over white
//   searchpanel find TEXT      the project-wide search for TEXT (keys
//                              search.caption, search.row.N: a row as Copy
//                              writes it); "searchpanel open ROW" double-
//                              clicks row ROW (from 0); "searchpanel select
//                              N,..." selects rows; "searchpanel save|copy|
//                              clear" triggers the list's popup command
//                              (key search.enabled: whether it was enabled;
//                              "save" asks for the file: arm it with
//                              "dialog")
//   writefile PATH TEXT        writes TEXT ("\\n" a line break) into PATH
//   removedir PATH             removes a file or folder (and what it holds)
//   welcome CAPTION            clicks the welcome page's button CAPTION
//                              (keys welcome.rows: the rows' captions, "|"
//                              between rows)
//   fileexists PATH            key file.exists: 1 when PATH exists, else 0
//   schemeclick X Y|BUTTON     a click at (X, Y) of the colour scheme
//                              document's swatches, or on its button (by
//                              name); "schemecolor N STATE"
//                              the state's colour of its slot N (key
//                              scheme.color, decimal)
//   (key process.libraries: the shared libraries mapped into the process,
//   from /proc/self/maps, "," between)
//   xclip TYPE                 xclip reads the clipboard's data of TYPE
//                              from the display (key xclip)
//   projectedit TEXT           types TEXT into the project view's in-place
//                              editor and presses Enter (Escape for "-escape")
//   projectribbon CAPTION      clicks a filter or zoom button of the ribbon
//                              ("All", "Only Forms", "Reset", ...); with
//                              "filter TEXT" types into "Filter Documents"
//   projectdrop ctrl|plain NAME[,NAME]  drops the project view's drag data of
//                              the named buttons back onto the view (keys
//                              drop.accepted 1/0); "projectdrop file PATH"
//                              drops a file from outside
//   (keys options.ThumbnailsMode, options.ShowHiddenItems,
//   options.DrawBackground, options.BackgndCompilationMinDelay,
//   options.GridSizeX, options.GridSizeY, options.EvaluateTimeOut,
//   options.LGExceptions, options.editor.TabStops, .FontSize, .BlockIndent,
//   .LineNumbersVisible, .Styles and .AlternateStyles (the text colours of
//   the server and browser styles): the options the options dialog edits;
//   editor.tabwidth, editor.fontsize, editor.linenumbers: what the active
//   code view shows of the editor settings;
//   shortcuts.changed: "ACTION=SHORTCUTS,..." of the actions whose
//   shortcuts differ from their defaults;
//   focus: the focused widget's name; projectview.buttons, .groups,
//   .selected, .ghosted, .thumbnails (the buttons shown as thumbnails),
//   .pictures (the buttons whose items have a cached picture), .status,
//   .mode, .size, .package; dialog.text and dialog.rows hold the last
//   answered dialog's labels and list rows, dialog.grid its design grid's
//   rows that hold text, before the answer's values)
//   projectsql STATEMENT       runs a statement on the open project's
//                              application database
//   additem NAME KIND [SECTION/KEY=VALUE]...  an item of the open project
//                              with these stored facts ("config:SECTION/..."
//                              in its record's settings; a table of its name
//                              in the application database is brought under
//                              the environment's control), saved
//                              (key project.languages: "NAME:LANGUAGE" of the
//                              project and each item, as stored)
//   storedcode NAME            an item's stored server code (key
//                              storedcode.NAME, its lines "|" between)
//   fact NAME SECTION KEY      an item's stored fact (key fact.NAME.SECTION.KEY;
//                              "config:SECTION" reads its configuration)
//   clipboardreplace FROM TO [N]  replaces every FROM (only the Nth, from 1)
//                              in the item clipboard's own text on the
//                              system clipboard (key clipboard)
//   touch PATH | waitfile PATH  makes an empty file / runs the event loop
//                              until the file exists (another instance's
//                              signal; gives up after 120 s)
//   flowwait                   runs the event loop until the designers'
//                              flow-layout service is ready and the
//                              container waiting for it is laid out
//                              (gives up after 120 s; key debug.library:
//                              1 once the browser debugger library is
//                              loaded)
//   forget                     clears the recorded messages, actions and
//                              robot events
//   close                      closes the main window as a user does (its
//                              questions are answered as scripted); when it
//                              closes, the environment shuts down
//   type TEXT                  types into the current document's code editor
//                              through its editing commands ("\n" Return,
//                              "\e" Ctrl+End); typekeys TEXT as key events
//                              ("\t" a Tab key)
//   fieldtype NAME TEXT        types TEXT as keys into the main window's line
//                              edit named NAME, replacing its text
//   fieldclick NAME            clicks the main window's button named NAME
//   fieldcell NAME ROW COL TEXT  sets a cell of the main window's table NAME
//   fieldedit NAME ROW COL TEXT  types TEXT into that cell's editor, left open
//   fieldchoose NAME TEXT      picks the entry TEXT of the main window's list
//                              NAME (as a user's choice), or shows the page
//                              TEXT of its page control NAME
//   tablecell COL ROW TEXT     the current table designer's grid (or the
//                              web method designer's): clicks the
//                              cell, types TEXT into its editor, then Enter
//   tableclick COL ROW         only clicks the cell (a query's Show row)
//   tablepick COL ROW ITEM     clicks the cell and picks ITEM of its drop-down
//                              (a web method's grid: keys params.rows
//                              "name/type/description|...", params.current,
//                              params.editor)
//   tablekey KEYS              presses keys in the open cell editor (keys
//                              table.rows "name/type/description|...",
//                              table.current "COL,ROW", table.editor,
//                              table.modified, table.keys, table.loaderror,
//                              table.relation "TABLE.KEY/LABEL", and the
//                              field panel's widgets: table.controls the
//                              shown and enabled ones by name, sorted,
//                              "PAGE:" in front of those on a page, table.notice the
//                              description's text when it is a red notice)
//   pagesection FORM.CONTROL [SHOWN]  the current page designer: selects
//                              that section and has it show SHOWN (none
//                              without) as the page's choice (keys
//                              page.form, page.sections, page.shown,
//                              page.states, page.chain, page.selected)
//   diagramdrag BOX.ROW BOX.ROW  the relationship diagram: presses on the
//                              first box's row, moves and releases on the
//                              second's (a drag of a row onto a row); the
//                              boxes by alias
//   diagrammove BOX DX DY      drags the box's title by (DX, DY)
//   diagramclick X Y [double]  a click (a double click) at (X, Y) of the
//                              diagram's content; "diagramlink BOX.ROW"
//                              clicks the middle of the line that leaves
//                              that row (keys diagram.boxes
//                              "ALIAS@L,T,W,H|...", missing boxes marked
//                              "(missing)"; diagram.links
//                              "PRIMARY.F>RELATED.F:KIND/JOIN|..." with
//                              the relationship kind; diagram.selected;
//                              diagram.modified)
//   diagramshot FILE           the picture of the relationship diagram
//                              (these steps and keys take the query
//                              designer's diagram when a query's tab is
//                              current; then "diagramrow BOX.ROW" double
//                              clicks the row, and keys query.grid
//                              "FIELD/TABLE/SHOW/CRITERIA|...", query.sql
//                              (as designed), query.stored (as saved),
//                              query.system (as the database runs it),
//                              query.loaderror, query.modified,
//                              query.totals (the Total row's texts),
//                              query.selected ("LEFT-RIGHT" columns);
//                              "querygrid strip COL [shift]" clicks a
//                              column in the grid's column strip,
//                              "querygrid drag FROM TO" drags from one
//                              to another, "querygrid key KEY" presses
//                              a key on the grid; and of
//                              its SQL view: sql.kind, sql.readonly, sql.checked,
//                              sql.modified, sql.text; "type" and
//                              "typekeys" type into the SQL view shown)
//   (key item.frame: the frame the current item's editor shows)
//   writestate FILE PREFIX...  the state's keys that begin with a prefix, as
//                              JSON, into FILE (a walk's oracle reads them)
//   stopwatch start | stopwatch stop NAME  for benches: key stopwatch.NAME,
//                              the milliseconds since the start
//   datacell ROW COL TEXT      the data view of a table or query shown: types
//                              TEXT into the cell's editor and presses
//                              Enter; "datarecnum TEXT" into the record-
//                              number box, then Enter; "datacolumn move FROM
//                              TO", "datacolumn width COL WIDTH" drag a
//                              column's header; "datascroll end" scrolls
//                              to the last row; "dataedit ROW COL" opens a
//                              blob, file or hyperlink cell's editor,
//                              "datamemo ROW COL" a text cell's popup memo,
//                              "datadetail LEVEL ROW" clicks a detail
//                              level's row (keys data.open,
//                              data.columns "FIELD:WIDTH|...", data.rows,
//                              data.current (from 0), data.recnum,
//                              data.count, data.modified, data.pending,
//                              data.filter, data.navigator.pictures (the
//                              buttons showing a picture), data.details
//                              (the levels' captions), data.detail.N.rows, .current and
//                              .row.K,
//                              data.row.N "VALUE|..." (as the cells show
//                              them) of the first twelve
//                              rows, the current one and the last)
//   probe WORD                 the colour the code editor draws WORD's first
//                              occurrence in (key probe.WORD, "#rrggbb")
//   inspector select NAME      picks a component in the Properties panel's
//                              drop-down (the design's root by its name too)
//   inspector set PATH TEXT    types TEXT into the Properties panel's row PATH
//                              ("Caption", "Font.Color"), as its in-place editor
//   inspector event PATH TEXT  the same in the Events panel; "inspector event
//                              PATH" double-clicks the row (writes the handler)
//   inspector edit PATH        the row's ellipsis (its dialog answered by
//                              "dialog")
//   inspector gallery ROW      the row's colour editor dropped down on its
//                              gallery; "inspector gallery hover|click ITEM",
//                              "leave", "fire", "shot FILE" work it
//   inspector filter TEXT      the Properties panel's name filter
//   inspector shot FILE        the Properties panel's picture ("eventshot":
//                              the Events panel's)
//                              (keys inspector.selection: the inspected
//                              components, inspector.rows: the top rows,
//                              inspector.value.PATH: a row's value for each
//                              PATH named in "expect", inspector.values.PATH:
//                              its drop-down's entries, inspector.events: the
//                              Events panel's rows, a web action's parameters
//                              in brackets, inspector.eventvalues.PATH: an
//                              event's drop-down entries, inspector.components:
//                              the drop-down's entries, inspector.error: the
//                              last refusal shown)
//   dialog [NAME=VALUE...] [shot FILE] ok|cancel|all|press BUTTON|click BUTTON
//                              answers the next modal dialog (answers queue
//                              up, one per dialog): the named edits, combos
//                              and labels get the values (a list the entry
//                              of that text, "ENTRY:1" or ":0" ticking it in
//                              a list of check boxes, a check or radio box 1 or 0,
//                              a grid's cell "ROW,COL,TEXT" from 0; a
//                              design grid's "ROW,COL,TEXT" as the grid
//                              counts, typed or picked as a user does; a
//                              colour combo box's text typed and Enter, or
//                              "list:TAB:ENTRY" chosen from its colour list;
//                              a gallery combo's "gallery:KEY" rested on
//                              until previewed, then clicked),
//                              the dialog's picture
//                              is saved, then OK, Cancel or "Replace All";
//                              "press" clicks the named button, which opens
//                              a dialog: the next answers go to that one,
//                              then to this one again once the click has
//                              returned; "click" clicks the
//                              named button of a dialog that stays up (a
//                              wizard's Next): the next answer goes to the
//                              same dialog; the page title it then shows
//                              is added to dialog.pages ("|" between); a
//                              dialog whose "busy" property is set is
//                              answered once it is cleared;
//                              "key KEYS" presses keys in the dialog's
//                              focused control, the dialog staying up
//                              (key dialog.memos: the visible multi-line
//                              texts, "NAME:TEXT", of the last dialog
//                              answered that showed any)
//                              "popup FIELD ENTRY" right-clicks the named
//                              edit or combo box (its edit part) and
//                              chooses ENTRY of the menu shown by its name
//                              ("-" none), the dialog staying up; "shot
//                              FILE" then saves the menu's picture (key
//                              dialog.popups: "FIELD>MENU:ENABLED,..." of
//                              each such click, " ; " between, MENU the
//                              menu's name, "none" when no menu showed)
//   mime EXT                   the open project's MIME type for EXT (key
//                              mime.EXT, empty when none; mime.count)
//   errorpanel save|copy|clear  the Errors panel's popup command ("save" asks
//                              for the file in a dialog: arm it with "dialog")
//   errorpanel select N,...    selects those rows (0-based); errorpanel open N
//                              double-clicks row N
//   option NAME VALUE          one option of the open project (DisplayCompilerWarnings,
//                              VappType, VappKind, TargetPlatform, TargetProcessor)
//   compilerdelay MS           the background compiler's wait after a change
//                              (the environment option, and the compiler's
//                              own once it is made): a walk that must see
//                              a unit not compiled yet sets a long one
//   zoom FACTOR | fit          the current designer's surface zoom / fit to
//                              its window (keys designer.item, designer.zoom,
//                              designer.size "W,H" in pixels, designer.controls,
//                              designer.stack.NAME: its place among its siblings)
//   copyfile FROM TO           a copy of a file (to compare later)
//   dragedge top|left|right|bottom DX DY  drags that edge of the current
//                              designer's surface with the left button from
//                              just outside it, moving the edge by (DX, DY)
//   designershot FILE          the picture of the current designer's surface
//   designerwheel STEPS [shift] [ctrl]  the mouse wheel turned STEPS notches
//                              towards the user (negative: away) over the
//                              middle of the current designer's view, given
//                              to the window under it (keys
//                              designer.pos "X,Y" of the surface in the view,
//                              designer.hbar / designer.vbar "VALUE/MAX",
//                              "-" while the bar is hidden; designer.bars
//                              "themed" or "plain", designer.corner "X,Y"
//                              of the square where they meet, "-" hidden)
//   viewclick X Y              a left click at (X, Y) of the current
//                              designer's view, given to the window under it
//   states fire|define|delete ROW|remove|debugtext TEXT|save|shot FILE
//   states stylename TEXT|add  the "Style" panel's control states: its
//                              rebuild timer's time-out, "Define states", a
//                              row's delete picture (from 0), "Remove all
//                              states" (answered OK), the debug view's text
//                              ("|" between lines) and its Save, the panel's
//                              picture, the style combo's text and the
//                              "Add"/"Update" button (keys
//                              states.edited, states.rows: the rows' states,
//                              "|" between; states.previews: their preview
//                              sizes; states.deletable: the rows whose
//                              delete picture is enabled; states.rebuilds,
//                              states.pending, states.define, states.top,
//                              states.combo, states.save, states.debug,
//                              states.debugtext: the debug view's text, "|"
//                              between lines)
//   designdrop X Y SOURCE...   drags image files or web addresses onto the
//                              current designer's design window and drops
//                              them at (X, Y) of its pixels (key
//                              designer.dropped: "copy" or "none";
//                              designer.pictures: the Image controls'
//                              pictures)
//   appbackground COLOR [IMAGE REPEAT X Y]  the open project's application
//                              background (COLOR a decimal $BBGGRR; IMAGE in
//                              the resource folder) and a repaint
//   dragband NAME DY [STEP]    drags the resizer of the current report's band
//                              NAME (across its lower boundary, beside the
//                              surface) by DY pixels, in mouse steps of STEP
//   clickcaption NAME          clicks the middle of the caption panel of the
//                              current report's band NAME
//   pagesetup                  the current report's page setup dialog (answer
//                              it with "dialog"; lengths in mm; keys
//                              designer.page "SIZE,ORIENTATION,W,H,L,T,R,B" in µm)
//   designerviewshot FILE      the picture of the current designer's whole view
//                              (the surface with the band captions beside it)
//   bandgroup N FIELD | N off  shows grouping level N of the current report
//                              grouped on FIELD, or hides it (keys
//                              designer.bands "NAME:HEIGHT,..." top to bottom,
//                              heights in pixels at zoom 1, designer.band the
//                              current band, designer.captions the captions;
//                              designer.bandpanels "NAME:TOP+HEIGHT/RESIZER,..."
//                              the band panels and resizers in the surface's
//                              pixels at its zoom, designer.resizers their
//                              names, designer.activecaption the active
//                              caption panel's text)
//   bandcolor BAND COLOR       the colour of the current designer's shown band
//                              BAND (COLOR a decimal $BBGGRR, 536870911 for
//                              none) and a repaint
//   getprop NAME PROPERTY      a published property of the current designer's
//                              control NAME as text, owned objects' through
//                              dots ("Font.Size", a web control's font
//                              too; key prop.NAME.PROPERTY)
//   ribbon states              the form designer ribbon's selection-bound
//                              items (key ribbon.states: "NAME:ENABLED/DOWN"
//                              each, "," between)
//   stylename NAME             the style the current designer's control NAME
//                              refers to (key stylename.NAME)
//   effect NAME TRANSFORM [STATE]
//                              the current designer's control NAME's image
//                              effect transformation TRANSFORM (key
//                              effect.NAME.TRANSFORM: "Transform=...;" and
//                              its parameters, or "none"); with STATE while
//                              the control shows that run-time state
//   setprop NAME PROPERTY TEXT a text property (such as DataField) or an
//                              event's handler name of the
//                              current designer's control NAME (key
//                              designer.editcontrols "CLASS:FIELD,..." the
//                              edit band's controls)
//   displaybackground 0|1      the environment's "Display Background" option
//   pixel FILE X Y             the colour of a picture's pixel (key pixel:
//                              "#rrggbb"; pixel.size "W,H" the picture's)
//   dblclick NAME              double-clicks the control of the current
//                              designer's design named so
//   fold N | unfold N          collapses / expands the region starting at line
//                              N (from 1) of the shown code view (keys
//                              editor.collapsed, editor.readonly,
//                              editor.requests: the completion requests asked)
//   caret LINE COLUMN          the shown code view's caret (both from 1)
//   combo class|method TEXT    chooses the entry of the class or method
//                              drop-down (keys combo.class, combo.method,
//                              combo.classes, combo.methods)
//   codeshot FILE              the picture of the shown code view's editor
//   smarttag ENTRY             runs that entry of the smart tag shown at
//                              the caret ("Design Form")
//   memokey KEYS               one key, with modifiers, into the code editor
//                              ("Ctrl+Space"); smarttag.shows counts the
//                              smart tags shown, smarttag.kind the last,
//                              smarttag.actions the action smart tags of
//                              the source ("line:column:action", ",");
//                              editor.completion the completion list shown,
//                              (editor.completion.selected its chosen item,
//                              editor.itemhint that item's description),
//                              editor.hint the hint shown, editor.spelling
//                              the words marked misspelled ("line:word")
//   codemenu LINE COLUMN [ENTRY]  opens the code editor's context menu as a
//                              right click there does (key codemenu.entries,
//                              "|" between, "-" a separator) and chooses the
//                              entry of that caption
//   samepicture FILE GOLDEN N [X,Y,W,H...]  both pictures have one size and
//                              at most N pixels outside the masked
//                              rectangles differ by more than 16 in a channel (an
//                              expectation; BRAVEL_UPDATE_GOLDENS=1 writes
//                              GOLDEN from FILE instead)
//   designclick X Y [shift] [ctrl] [right] [double]  a click (a double
//                              click) on the current designer's design
//                              window at (X, Y) of its pixels
//   designdrag X1 Y1 X2 Y2 [shift] [ctrl] [right]  a press, a move and a
//                              release there (keys designer.selection,
//                              designer.bounds.NAME "L,T,W,H" in pixels,
//                              designer.modified)
//   designkey KEYS             a key on the current designer's surface
//                              (Ctrl+Right, Escape, ...)
//   clipboard TEXT             plain text on the clipboard ("\\n" a line break)
//   designinsert CLASS | -     the control class waiting to be inserted
//                              ("-" none; key designer.inserting)
//   designpress X Y [shift] [ctrl] [alt] | designmove X Y [...] |
//   designrelease X Y [...]  one part of a drag on the design window (a
//                              picture may be taken between; keys
//                              designer.guides "NAME@L,T,W,H ..." of the
//                              guide lines shown, designer.undo and
//                              designer.redo the steps held,
//                              designer.taborder the tab order around the
//                              selection, designer.visible "L,T,R,B" of
//                              the design window's part the view shows
//                              while a move lasts,
//                              designer.autoscroll 1 while a move scrolls,
//                              designer.ghosts "L,T,W,H ..." of the ghosts
//                              a live move or resize shows)
//   designselect NAME,...      the designer's selection, in that order
//   designsnap 0|1 [GRID]      the designer's SnapToGrid and grid step
//   designrename NAME NEWNAME  the name the object inspector gives a control
//                              ("-" for NAME: the form; key designer.renamed
//                              "ok" or the refusal; designer.events.NAME the
//                              control's "Event=Handler,...")
//   verb NAME [state]          runs a "Designer." verb on the designer in
//                              front (keys verb.NAME.enabled and .checked
//                              before it ran; "state" only reads them)
//   inplace type TEXT | bold FROM TO | escape | leave  the in-place editor F2
//                              (designkey F2) opened: typed into, characters
//                              FROM to TO made bold, Escape pressed in it, or
//                              left (keys designer.inplace 1/0,
//                              designer.caption.NAME and designer.richtext.NAME
//                              of the labels)
//   itemxml ITEM design|config the item's stored design or its configuration
//                              as XML (key itemxml.ITEM.design|config)
//   designadapter ADAPTER CONTROL  the adapted control waiting to be inserted
//   designmenu CAPTION         chooses the entry of the context menu that
//                              the last right click on the design opened
//                              (key designer.menu: its enabled entries, "|"
//                              between)
//   walk TABLE                 presses every enabled command of the current
//                              command module once, then every enabled
//                              ribbon item without an action on each tab
//                              ("item:NAME"; a gallery is opened), and
//                              checks its effect against TABLE (see
//                              WalkCommands; keys
//                              walk.MODULE.pressed, walk.MODULE.skipped,
//                              walk.MODULE.offnow, walk.effect.MODULE.ACTION)
//   compilerwait               runs the event loop until the background
//                              compiler has no queued or running request
//                              (key compiler.made: 1 when the program made
//                              its compiler; tabs.current: the current
//                              tab's item)
//   picturewait                runs the event loop until the project
//                              view's queued pictures are drawn (key
//                              thumbnails.pending: how many wait)
//   exit
//   expect KEY = VALUE | expect KEY contains TEXT | expect KEY lacks TEXT
//   expect KEY absent | expect KEY atleast NUMBER
//   checkfile PATH TEXT        the file holds exactly TEXT (counts as an
//                              expectation)
//   samefile PATH OTHER        both files hold the same bytes (the same)
//   filecontains PATH TEXT     the file holds TEXT somewhere (the same)
//   filelacks PATH TEXT        the file is there and does not hold TEXT (the same)
// "exit" closes the main window and shuts down; keys read after it are the
// stored settings (the "Open Files" desktop as desktop.KEY) and folders. The exit code is the number of failed
// expectations (1 for a script error).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTableView>
#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QDockWidget>
#include <QKeySequence>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QTabWidget>
#include <QEventLoop>
#include <QMessageBox>
#include <QMenu>
#include <QContextMenuEvent>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QMimeData>
#include <QClipboard>
#include <QMouseEvent>
#include <QTabBar>
#include <QTableWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>
#include <QWindow>

#include <Qsci/qscilexer.h>

#include "apps/bravel/Startup.h"
#include "compiler/build/Compiler.h"
#include "database/DataTypeManager.h"
#include "database/Definitions.h"
#include "dbdesign/TableDesignFrame.h"
#include "dbdesign/gui/PageDesignerFrame.h"
#include "dbdesign/QueryDesignFrame.h"
#include "dbdesign/gui/QueryDesignerView.h"
#include "dbdesign/QuerySQLDesignerFrame.h"
#include "dbdesign/gui/QuerySQLView.h"
#include "dbdesign/TableQueryViewFrame.h"
#include "dbdesign/gui/TableQueryView.h"
#include "dbdesign/gui/RelationshipForm.h"
#include "dbdesign/gui/SchemaDiagramView.h"
#include "dbdesign/gui/TableDesignView.h"
#include "dbdesign/gui/WebMethodDesignerView.h"
#include "controls/Handles.h"
#include "controls/FormSection.h"
#include "controls/LayoutManager.h"
#include "controls/SubForm.h"
#include "debug/BreakPoints.h"
#include "debug/DbgEngine.h"
#include "debug/BrowserDebuggerLibrary.h"
#include "debug/Debugger.h"
#include "debug/GdbDbgEngine.h"
#include "debug/VappHost.h"
#include "debug/gui/DebugPanels.h"
#include "foundation/gui/ColorSchemes.h"
#include "controls/Widget.h"
#include "controls/TabControl.h"
#include "controls/gui/RichEdit.h"
#include "controls/TextControls.h"
#include "controls/gui/WinContainerWidget.h"
#include "editor/EditorSettings.h"
#include "editor/gui/CodeMemo.h"
#include "editor/gui/assist/AssistMemo.h"
#include "editor/gui/Memo.h"
#include "editor/gui/SearchDialogs.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ThemedScrollBar.h"
#include "foundation/BRClasses.h"
#include "foundation/Dispatcher.h"
#include "foundation/ComponentSettings.h"
#include "foundation/Folders.h"
#include "foundation/MainThread.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLIniFile.h"
#include "foundation/gui/MessageDialogs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringList.h"
#include "platform/windowing/Application.h"
#include "database/DBFireBird_IBO.h"
#include "database/Database.h"
#include "database/ExtensionBlock.h"
#include "database/Definitions.h"
#include "database/StorageRecord.h"
#include "project/ItemEditor.h"
#include "project/ItemKinds.h"
#include "project/MIMETypes.h"
#include "project/gui/ItemClipboardGui.h"
#include "project/MiscProject.h"
#include "project/Packages.h"
#include "project/ProjectManager.h"
#include "project/Project.h"
#include "project/ProjectItem.h"
#include "project/ProjectItemData.h"
#include "project/Vapp.h"
#include "shell/ColorSchemeDocument.h"
#include "shell/ControlStatesPanel.h"
#include "shell/DockPanels.h"
#include "shell/ErrorPanel.h"
#include "shell/FormDesignerRibbon.h"
#include "themes/gui/BackgroundGalleries.h"
#include "themes/gui/ColorComboBox.h"
#include "themes/gui/GalleryColorCombo.h"
#include "themes/gui/ColorSchemeView.h"
#include "controls/ControlImageEffect.h"
#include "themes/effects/ImageEffect.h"
#include "themes/gui/EffectOptions.h"
#include "shell/inspector/InspectorModel.h"
#include "shell/inspector/ObjectInspector.h"
#include "controls/Band.h"
#include "controls/BandPanel.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "controls/Control.h"
#include "controls/SimpleControls.h"
#include "controls/gui/WinContainerWidget.h"
#include "designers/gui/DesignedFormDocument.h"
#include "designers/gui/DesignerFrame.h"
#include "designers/gui/DesignerHooks.h"
#include "controls/Container.h"
#include "shell/DocumentTabs.h"
#include "shell/EnvironmentOptions.h"
#include "shell/options/OptionPages.h"
#include "shell/options/OptionSettings.h"
#include "shell/ThumbnailsMgr.h"
#include "shell/ItemEditorForm.h"
#include "shell/MainForm.h"
#include "shell/Messages.h"
#include "shell/ModuleDesignerFrame.h"
#include "shell/ProjectMainFrame.h"
#include "shell/GlobalSearch.h"
#include "shell/RecentFiles.h"
#include "shell/WelcomePage.h"
#include "shell/DebugCommands.h"
#include "shell/ExceptionDialog.h"
#include "shell/GalleryPreview.h"
#include "themes/gui/GalleryControllers.h"
#include "themes/gui/StatesPanel.h"
#include "themes/gui/ThemesManager.h"
#include "shell/RibbonActions.h"
#include "shell/RibbonBar.h"
#include "shell/RibbonManager.h"
#include "shell/RobotEvents.h"
#include "shell/Splash.h"
#include "shell/StatusbarManager.h"
#include "shell/ThemeGalleries.h"
#include "themes/Themes.h"

namespace fs = std::filesystem;
namespace foundation = bravel::foundation;
namespace shell = bravel::shell;
namespace project = bravel::project;

namespace {

using TState = std::map<std::string, std::string>;

struct TDriver {
  std::unique_ptr<bravel::app::TStartup> Startup;
  // The inspector rows whose values the state reports (those an
  // expectation names), and the refusal the last inspector step showed.
  std::vector<std::string> InspectorPaths;
  std::string InspectorError;
  std::vector<std::string> Messages, Executed, Robots;
  std::map<std::string, std::string> PidFolders;
  std::vector<std::unique_ptr<project::TBRLooseFileItem>> Items;
  // The program's command line after its name.
  std::vector<std::string> Arguments;
  std::vector<char *> ProgramArgs;
  int ProgramArgc = 0;
  // Where the splash's picture goes (setup splashshot).
  std::string SplashShot;
  Qt::KeyboardModifiers HeldModifiers;
  int SaveAnswer = foundation::gui::mrCancel;
  // Answers for the next save questions, one each, before SaveAnswer.
  std::vector<int> NextAnswers;
  // Answers for the next Yes/No questions (confirm ...); without one such a
  // question is answered OK, which is no Yes.
  std::deque<int> NextConfirms;
  // Texts typed into the next input boxes, in turn.
  std::deque<std::string> NextInputs;
  // The question a worker's action found open (closetab N worker).
  std::string WorkerQuestion;
  // The answers armed for the next modal dialogs (dialog ...), the timer
  // that looks for them, and the title of the last dialog answered.
  struct TDialogAnswer {
    std::vector<std::pair<std::string, std::string>> Values;
    std::string Shot, Button, Press, Click, Key, Popup, PopupEntry;
  };
  std::deque<TDialogAnswer> DialogAnswers;
  std::unique_ptr<QTimer> DialogAnswer;
  std::string LastDialog;
  // The labels ("|" between) and list rows ("|" between rows, "/" between
  // cells) of the last dialog answered.
  std::string LastDialogText, LastDialogRows, LastDialogGrid;
  // The visible multi-line texts ("NAME:TEXT", "|" between) of the last
  // dialog answered that showed any, as they stood when the answer came.
  std::string LastDialogMemos;
  // The menus right clicks on dialog fields showed.
  std::vector<std::string> DialogPopups;
  // Keys the commands set for the state (request.NAME).
  std::map<std::string, std::string> Extra;
  // "stopwatch start": when the watch was started.
  std::chrono::steady_clock::time_point Stopwatch;
  // The last exception dialog answered: its message and details.
  std::string LastException;
  std::string DropAccepted;
  // The wizard page titles seen after each "click" answer.
  std::vector<std::string> DialogPages;
  // A dialog whose button was pressed waits until the dialog it opens came.
  QPointer<QDialog> PressedDialog;
  bool PressOpened = false;
  // The dialogs whose pressed button's click still runs (it may let events
  // through after its own dialog closed): they get no answer meanwhile.
  std::vector<QDialog *> PressesRunning;
  // MIME types read by mime, by key.
  std::map<std::string, std::string> Mime;
  // Colours found by probe, by word.
  std::map<std::string, std::string> Probes;
  // Items' facts read by fact, by key.
  std::map<std::string, std::string> Facts;
  int Failures = 0;
};

std::string Join(const std::vector<std::string> &parts, const char *separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i)
    text += (i ? separator : "") + parts[i];
  return text;
}

// The words of a line; a word in double quotes may hold blanks. ends gets
// where each word ends in the line.
std::vector<std::string> Words(const std::string &line, std::vector<size_t> *ends = nullptr) {
  std::vector<std::string> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos)
      break;
    std::string word;
    if (line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      word = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      const size_t end = std::min(line.find(' ', at), line.size());
      word = line.substr(at, end - at);
      at = end;
    }
    words.push_back(word);
    if (ends)
      ends->push_back(at);
  }
  return words;
}

// The text after the first `words` words, as written.
std::string Rest(const std::string &line, size_t words) {
  std::vector<size_t> ends;
  Words(line, &ends);
  if (words == 0)
    return line.substr(std::min(line.find_first_not_of(' '), line.size()));
  if (words > ends.size())
    return {};
  const size_t start = line.find_first_not_of(' ', ends[words - 1]);
  return start == std::string::npos ? std::string() : line.substr(start);
}

void ReadSettings(TState &state) {
  const std::string layout = shell::DockLayoutFileName();
  state["file.layout"] = fs::exists(layout) ? "1" : "0";
  if (fs::exists(layout)) {
    std::ifstream in(layout);
    std::stringstream text;
    text << in.rdbuf();
    state["layout.text"] = text.str();
  }
  const std::string file = foundation::ConfigFileName();
  state["file.config"] = fs::exists(file) ? "1" : "0";
  state["file.configAside"] = fs::exists(fs::path(file).replace_extension(".Cf_")) ? "1" : "0";
  if (!fs::exists(file))
    return;
  const auto ini = foundation::OpenXMLIniFile(file, "Configuration", true, false, true);
  for (const char *section : {"General", "ActionsShortcut", "QuickBarButtons", "RecentlyUsedFiles",
                              "RecentlyUsedProjects", "Project View", "Intellisense", "Intellisense.Context0", "CodeEditor"}) {
    bravel::rtl::TStringList keys;
    ini->ReadSection(section, keys);
    std::vector<std::string> names;
    for (int i = 0; i < keys.Count(); ++i) {
      names.push_back(keys[i]);
      state[std::string("settings.") + section + "." + keys[i]] = ini->ReadString(section, keys[i], "");
    }
    state[std::string("settings.") + section] = Join(names, ",");
  }
  // The desktop: its keys, and its entries in order.
  bravel::rtl::TStringList keys;
  ini->ReadSection("Open Files", keys);
  std::vector<std::string> files;
  for (int i = 0; i < keys.Count(); ++i)
    state["desktop." + keys[i]] = ini->ReadString("Open Files", keys[i], "");
  const int count = ini->ReadInteger("Open Files", "Count", 0);
  for (int i = 1; i <= count; ++i)
    files.push_back(ini->ReadString("Open Files", "File" + std::to_string(i), ""));
  state["desktop"] = Join(files, ",");
}

// The item clipboard's own text on the system clipboard.
std::string ClipboardText() {
  const QClipboard *clipboard = qApp ? QApplication::clipboard() : nullptr;
  const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasFormat(project::gui::ItemClipboardMimeType))
    return "";
  return data->data(project::gui::ItemClipboardMimeType).toStdString();
}

// The open project's view; raises when there is none.
// With refresh the view reads the project's items again first (items the
// script added without the view hearing of them).
shell::TProjectMainFrame *ProjectFrame(bool refresh = true) {
  shell::TProjectMainFrame *frame = shell::TProjectMainFrame::Active();
  if (!frame)
    throw bravel::rtl::Exception("no project view");
  QApplication::processEvents();
  if (refresh)
    frame->Refresh();
  return frame;
}

// Selects the buttons of a comma-separated list of captions ("-": none)
// and focuses the first.
void SelectButtons(shell::TProjectMainFrame &frame, const std::string &names) {
  shell::TButtonsView &view = *frame.View();
  view.ClearSelection();
  if (names == "-")
    return;
  std::stringstream list(names);
  std::string name;
  bool first = true;
  while (std::getline(list, name, ',')) {
    shell::TViewItem *button = view.FindItemByCaption(name);
    if (!button)
      throw bravel::rtl::Exception("no button " + name);
    button->SetSelected(true);
    if (first)
      view.SetFocusedItem(button);
    first = false;
  }
}

// The designer frame the current document shows, nullptr when none.
bravel::designers::gui::TDesignedFormDesignerFrame *CurrentDesigner() {
  shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  return dynamic_cast<bravel::designers::gui::TDesignedFormDesignerFrame *>(form->Item().Editor->VisibleFrame());
}

// Every nested section below parent, depth first.
void ForEachSection(bravel::controls::TFormSection &parent,
                    const std::function<void(bravel::controls::TFormSection &)> &visit) {
  for (bravel::controls::TFormSection *section : parent.Sections()) {
    visit(*section);
    ForEachSection(*section, visit);
  }
}

// "pagesection FORM.CONTROL SHOWN" selects that section of the current page
// and chooses the form it shows, as the inspector's Form does.
void ChoosePageSection(const std::vector<std::string> &words, const std::string &line) {
  auto *page = dynamic_cast<bravel::dbdesign::gui::TPageDesignerFrame *>(CurrentDesigner());
  if (!page || !page->PageForm())
    throw bravel::rtl::Exception("no page designer is shown: " + line);
  bravel::controls::TFormSection *found = nullptr;
  ForEachSection(*page->PageForm()->RootSection(), [&](bravel::controls::TFormSection &section) {
    if (!found && section.ContainerFormName() + "." + section.ControlName() == words.at(1))
      found = &section;
  });
  if (!found)
    throw bravel::rtl::Exception("no such section: " + line);
  page->PageForm()->SelectSection(found);
  found->SetSectionForm(words.size() > 2 ? words[2] : std::string());
}

// The table design frame the current document shows, with its window;
// nullptr when none.
bravel::dbdesign::TTableDesignFrame *CurrentTableFrame(QWidget **view = nullptr) {
  shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  auto *frame = dynamic_cast<bravel::dbdesign::TTableDesignFrame *>(form->Item().Editor->FindFrame("Table"));
  if (frame && view)
    *view = form->FrameWidget(*frame);
  return frame;
}

// The query design frame the current document shows, with its window;
// nullptr when none.
bravel::dbdesign::TQueryDesignFrame *CurrentQueryFrame(bravel::dbdesign::gui::TQueryDesignerView **view = nullptr) {
  shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  auto *frame = dynamic_cast<bravel::dbdesign::TQueryDesignFrame *>(form->Item().Editor->FindFrame("Query"));
  if (frame && view)
    *view = dynamic_cast<bravel::dbdesign::gui::TQueryDesignerView *>(form->FrameWidget(*frame));
  return frame;
}

// The query SQL frame of the current document, with its window when it is
// the frame shown; nullptr when none.
bravel::dbdesign::TQuerySQLDesignerFrame *CurrentSQLFrame(bravel::dbdesign::gui::TQuerySQLView **view = nullptr) {
  shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  auto *frame = dynamic_cast<bravel::dbdesign::TQuerySQLDesignerFrame *>(form->Item().Editor->FindFrame("QuerySQL"));
  if (frame && view)
    *view = frame->Visible ? dynamic_cast<bravel::dbdesign::gui::TQuerySQLView *>(form->FrameWidget(*frame)) : nullptr;
  return frame;
}

// The data view the current document shows, with its window; nullptr when
// none is shown.
bravel::dbdesign::TTableQueryViewFrame *CurrentDataView(bravel::dbdesign::gui::TTableQueryView **view = nullptr) {
  shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
  auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
  if (!form || !form->Item().Editor)
    return nullptr;
  auto *frame = dynamic_cast<bravel::dbdesign::TTableQueryViewFrame *>(form->Item().Editor->FindFrame("DataView"));
  if (!frame || !frame->Visible)
    return nullptr;
  if (view)
    *view = dynamic_cast<bravel::dbdesign::gui::TTableQueryView *>(form->FrameWidget(*frame));
  return frame;
}

// Works the data view as the user does: "datacell ROW COL TEXT" opens the
// cell's editor, types TEXT and presses Enter; "datarecnum TEXT" types into
// the record-number box and presses Enter; "datacolumn move FROM TO" drags
// a column's header to another place, "datacolumn width COL WIDTH" sizes
// it; "datascroll end" scrolls the grid to its last row; "datadetail LEVEL
// ROW" clicks a row of a detail level's grid.
void UseDataView(const std::string &command, const std::vector<std::string> &words, const std::string &line) {
  bravel::dbdesign::gui::TTableQueryView *view = nullptr;
  if (!CurrentDataView(&view) || !view)
    throw bravel::rtl::Exception("no data view is shown");
  QTableView &grid = view->Grid();
  if (command == "datacell") {
    const QModelIndex index = grid.model()->index(std::stoi(words.at(1)), std::stoi(words.at(2)));
    if (!index.isValid())
      throw bravel::rtl::Exception("no such cell: " + line);
    grid.setCurrentIndex(index);
    grid.edit(index);
    QApplication::processEvents();
    QLineEdit *editor = nullptr;
    for (QLineEdit *open : grid.findChildren<QLineEdit *>())
      if (open->isVisible())
        editor = open;
    if (!editor)
      throw bravel::rtl::Exception("the cell has no editor: " + line);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, QString::fromStdString(Rest(line, 3)));
    QTest::keyClick(editor, Qt::Key_Return);
  } else if (command == "datamemo") {
    // "datamemo ROW COL": the text cell's popup memo opened with F4 in its
    // editor, answered by the dialog lines armed before.
    const QModelIndex index = grid.model()->index(std::stoi(words.at(1)), std::stoi(words.at(2)));
    if (!index.isValid())
      throw bravel::rtl::Exception("no such cell: " + line);
    grid.setCurrentIndex(index);
    grid.edit(index);
    QApplication::processEvents();
    QLineEdit *editor = nullptr;
    for (QLineEdit *open : grid.findChildren<QLineEdit *>(QStringLiteral("DropDownEdit")))
      if (open->isVisible())
        editor = open;
    if (!editor)
      throw bravel::rtl::Exception("the cell has no drop-down editor: " + line);
    QTest::keyClick(editor, Qt::Key_F4);
    QApplication::processEvents();
  } else if (command == "dataedit") {
    // "dataedit ROW COL": the cell's editor dialog, answered by the
    // dialog lines armed before (a blob, file or hyperlink field's).
    const QModelIndex index = grid.model()->index(std::stoi(words.at(1)), std::stoi(words.at(2)));
    if (!index.isValid())
      throw bravel::rtl::Exception("no such cell: " + line);
    grid.setCurrentIndex(index);
    view->EditCell(index);
  } else if (command == "datadetail") {
    // "datadetail LEVEL ROW": a click on the row of a detail level's grid.
    auto *grid = view->findChild<QTableView *>(QStringLiteral("DetailGrid") + QString::fromStdString(words.at(1)));
    const QModelIndex index = grid ? grid->model()->index(std::stoi(words.at(2)), 0) : QModelIndex();
    if (!index.isValid() || !grid->isVisible())
      throw bravel::rtl::Exception("no such detail row: " + line);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  } else if (command == "datarecnum") {
    auto *edit = view->findChild<QLineEdit *>("RecNumEdit");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(Rest(line, 1)));
    QTest::keyClick(edit, Qt::Key_Return);
  } else if (command == "datacolumn") {
    QHeaderView *header = grid.horizontalHeader();
    if (words.at(1) == "move")
      header->moveSection(std::stoi(words.at(2)), std::stoi(words.at(3)));
    else
      header->resizeSection(std::stoi(words.at(2)), std::stoi(words.at(3)));
  } else if (command == "datascroll") {
    // As a user drags the bar down again while more rows come in.
    for (int i = 0; i < 100000 && grid.model()->canFetchMore(QModelIndex()); ++i) {
      grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
      QApplication::processEvents();
    }
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  }
  QApplication::processEvents();
}

// The code editor the current document shows: a code view's, or a query's
// SQL view's.
bravel::editor::gui::TBRMemo *ShownMemo() {
  if (bravel::editor::gui::TBRMemo *memo = shell::ActiveCodeMemo())
    return memo;
  bravel::dbdesign::gui::TQuerySQLView *view = nullptr;
  CurrentSQLFrame(&view);
  return view ? &view->Memo() : nullptr;
}

// Clicks a design grid's cell (COL, ROW as the grid counts them) and types
// TEXT into its editor, or picks it from its drop-down, then Enter.
void TypeIntoDesignGrid(QWidget &view, int column, int row, const std::string &text, const std::string &line) {
  auto *table = view.findChild<QTableWidget *>("DesignGrid");
  auto *edit = view.findChild<QLineEdit *>("CellEdit");
  auto *combo = view.findChild<QComboBox *>("CellCombo");
  if (!table || !edit || !combo)
    throw bravel::rtl::Exception("no design grid: " + line);
  const QRect cell = table->visualRect(table->model()->index(row - 1, column));
  if (!cell.isValid())
    throw bravel::rtl::Exception("no such cell: " + line);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
  if (combo->isVisible())
    if (const int at = combo->findText(QString::fromStdString(text)); at >= 0) {
      combo->setCurrentIndex(at);
      emit combo->activated(at);
      QApplication::processEvents();
      return;
    }
  QLineEdit *target = edit->isVisible() ? edit : combo->isVisible() ? combo->lineEdit() : nullptr;
  if (!target)
    throw bravel::rtl::Exception("the cell has no editor: " + line);
  target->selectAll();
  QTest::keyClick(target, Qt::Key_Delete);
  QTest::keyClicks(target, QString::fromStdString(text));
  QTest::keyClick(target, Qt::Key_Return);
  QApplication::processEvents();
}

// Works the current table designer's grid as the user does: "tablecell COL
// ROW TEXT" clicks the cell, types TEXT as keys into its editor and presses
// Enter; "tablepick COL ROW ITEM" clicks the cell and picks ITEM in its
// drop-down; "tablekey KEYS" presses keys in the open cell editor.
void UseTableGrid(const std::string &command, const std::vector<std::string> &words, const std::string &line) {
  QWidget *view = nullptr;
  if (!CurrentTableFrame(&view) || !view) {
    // Else the grid of the frame shown (a web method's parameters).
    shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
    auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
    project::TItemEditorFrame *frame = form && form->Item().Editor ? form->Item().Editor->VisibleFrame() : nullptr;
    view = frame ? form->FrameWidget(*frame) : nullptr;
    if (!view || !view->findChild<QTableWidget *>("DesignGrid"))
      throw bravel::rtl::Exception("no table designer is shown: " + line);
  }
  auto *table = view->findChild<QTableWidget *>("DesignGrid");
  auto *edit = view->findChild<QLineEdit *>("CellEdit");
  auto *combo = view->findChild<QComboBox *>("CellCombo");
  if (!table || !edit || !combo)
    throw bravel::rtl::Exception("the table designer has no grid: " + line);
  QWidget *control = nullptr;
  if (command == "tablekey") {
    control = edit->isVisible() ? static_cast<QWidget *>(edit) : combo->isVisible() ? combo->lineEdit() : nullptr;
    if (!control)
      throw bravel::rtl::Exception("no cell editor is open: " + line);
    for (size_t i = 1; i < words.size(); ++i) {
      const QKeySequence sequence(QString::fromStdString(words[i]));
      if (sequence.isEmpty())
        throw bravel::rtl::Exception("not a key: " + words[i]);
      const QKeyCombination key = sequence[0];
      QWidget *focused = edit->isVisible() ? static_cast<QWidget *>(edit) : combo->lineEdit();
      QTest::keyClick(focused, key.key(), key.keyboardModifiers());
      QApplication::processEvents();
    }
    return;
  }
  const int column = std::stoi(words.at(1)), row = std::stoi(words.at(2));
  const QRect cell = table->visualRect(table->model()->index(row - 1, column));
  if (!cell.isValid())
    throw bravel::rtl::Exception("no such cell: " + line);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
  if (command == "tableclick")
    return;
  if (command == "tablepick") {
    if (!combo->isVisible())
      throw bravel::rtl::Exception("the cell has no drop-down: " + line);
    const int at = combo->findText(QString::fromStdString(Rest(line, 3)));
    if (at < 0)
      throw bravel::rtl::Exception("the drop-down has no entry: " + line);
    combo->setCurrentIndex(at);
    emit combo->activated(at);
    QApplication::processEvents();
    return;
  }
  QLineEdit *target = edit->isVisible() ? edit : combo->isVisible() ? combo->lineEdit() : nullptr;
  if (!target)
    throw bravel::rtl::Exception("the cell has no editor: " + line);
  target->selectAll();
  QTest::keyClick(target, Qt::Key_Delete);
  QTest::keyClicks(target, QString::fromStdString(Rest(line, 3)));
  QTest::keyClick(target, Qt::Key_Return);
  QApplication::processEvents();
}

// Pixels of two pictures that differ by more than 16 in a channel; -1 when
// either is missing or their sizes differ.
int DifferingPixels(const std::string &file, const std::string &golden, const std::vector<QRect> &masks = {}) {
  QImage a(QString::fromStdString(file)), b(QString::fromStdString(golden));
  if (a.isNull() || b.isNull() || a.size() != b.size())
    return -1;
  a = a.convertToFormat(QImage::Format_ARGB32);
  b = b.convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (std::any_of(masks.begin(), masks.end(), [x, y](const QRect &mask) { return mask.contains(x, y); }))
        continue;
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 16 || std::abs(qGreen(p) - qGreen(q)) > 16 ||
          std::abs(qBlue(p) - qBlue(q)) > 16)
        ++count;
    }
  return count;
}

// The names of the shared libraries mapped into this process, as
// /proc/self/maps lists them (each once, in the order first seen).
std::string MappedLibraries() {
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos)
      continue;
    const std::string name = fs::path(line.substr(slash)).filename().string();
    if (name.find(".so") != std::string::npos && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  return Join(names, ",");
}

TState Snapshot(TDriver &driver) {
  TState state;
  ReadSettings(state);
  for (const auto &[which, folder] : driver.PidFolders)
    state["dir.pid." + which] = fs::exists(folder) ? "1" : "0";
  state["messages"] = Join(driver.Messages, "\n");
  state["messages.count"] = std::to_string(driver.Messages.size());
  state["executed"] = Join(driver.Executed, ",");
  state["robots"] = Join(driver.Robots, ",");
  state["worker.question"] = driver.WorkerQuestion;
  state["dialog.last"] = driver.LastDialog;
  state["dialog.memos"] = driver.LastDialogMemos;
  state["dialog.popups"] = Join(driver.DialogPopups, " ; ");
  {
    std::string pages;
    for (const std::string &page : driver.DialogPages)
      pages += (pages.empty() ? "" : "|") + page;
    state["dialog.pages"] = pages;
  }
  for (const auto &[word, colour] : driver.Probes)
    state["probe." + word] = colour;
  for (const auto &[key, value] : driver.Facts)
    state[key] = value;
  for (const auto &[key, value] : driver.Mime)
    state[key] = value;
  state["clipboard"] = ClipboardText();
  state["options.ThumbnailsMode"] = shell::ThumbnailsModeName(shell::EnvironmentOptions().ThumbnailsMode());
  state["options.ShowHiddenItems"] = shell::EnvironmentOptions().ShowHiddenItems ? "1" : "0";
  state["options.DrawBackground"] = shell::EnvironmentOptions().DrawBackground ? "1" : "0";
  state["options.BackgndCompilationMinDelay"] = std::to_string(shell::EnvironmentOptions().BackgndCompilationMinDelay);
  state["options.GridSizeX"] = std::to_string(shell::options::DesignerOptions().GridSizeX);
  state["options.GridSizeY"] = std::to_string(shell::options::DesignerOptions().GridSizeY);
  state["options.LGExceptions"] = shell::options::WriteLanguageExceptions(shell::options::DbgExceptionLists().Language);
  state["options.EvaluateTimeOut"] = std::to_string(shell::options::DebuggerEnvOptions().EvaluateTimeOut);
  state["options.editor.TabStops"] = bravel::editor::EditorSettings().TabStops;
  state["options.editor.FontSize"] = std::to_string(bravel::editor::EditorSettings().FontSize);
  state["options.editor.BlockIndent"] = std::to_string(bravel::editor::EditorSettings().BlockIndent);
  state["options.editor.LineNumbersVisible"] = bravel::editor::EditorSettings().LineNumbersVisible ? "1" : "0";
  for (const auto &[key, styles] : {std::pair{"options.editor.Styles", &bravel::editor::EditorSettings().Styles},
                                    std::pair{"options.editor.AlternateStyles",
                                              &bravel::editor::EditorSettings().AlternateStyles}}) {
    std::vector<std::string> colours;
    for (const bravel::editor::TEditorStyle &style : *styles)
      colours.push_back(shell::options::ColorName(style.ForeColor));
    state[key] = Join(colours, ",");
  }
  {
    std::vector<std::string> changed;
    for (const auto &action : shell::RibbonActions().Actions())
      if (shell::RibbonActions().IsShortcutChanged(*action))
        changed.push_back(action->Name() + "=" + shell::RibbonActions().GetShortcutText(*action));
    state["shortcuts.changed"] = Join(changed, ",");
  }
  state["process.libraries"] = MappedLibraries();
  if (shell::TProjectMainFrame *frame = shell::TProjectMainFrame::Active()) {
    std::vector<std::string> buttons, selected, ghosted, groups, thumbnails;
    for (const auto &item : frame->View()->Items()) {
      auto *button = static_cast<shell::TProjectItemButton *>(item.get());
      buttons.push_back(button->Caption);
      if (button->IsThumbnail())
        thumbnails.push_back(button->Caption);
      if (button->Selected)
        selected.push_back(button->Caption);
      if (button->Ghosted)
        ghosted.push_back(button->Caption);
    }
    for (const shell::TGroupLabel &label : frame->View()->GroupLabels())
      groups.push_back(shell::ProjectGroupCaption(label.Group));
    state["projectview.buttons"] = Join(buttons, ",");
    state["projectview.selected"] = Join(selected, ",");
    state["projectview.thumbnails"] = Join(thumbnails, ",");
    // The buttons whose items have a picture in the thumbnail cache.
    std::vector<std::string> pictures;
    for (const std::string &name : buttons)
      if (shell::ThumbnailsManager().IndexOf(name) >= 0)
        pictures.push_back(name);
    state["projectview.pictures"] = Join(pictures, ",");
    state["thumbnails.pending"] = std::to_string(shell::ThumbnailsManager().PendingCount());
    state["projectview.ghosted"] = Join(ghosted, ",");
    state["projectview.groups"] = Join(groups, ",");
    state["projectview.status"] = frame->StatusText();
    state["projectview.mode"] = shell::ViewModeName(frame->View()->ViewMode());
    state["projectview.size"] = std::to_string(frame->View()->ThumbnailSize());
    state["projectview.package"] = frame->View()->OpenPackage;
    state["projectview.visible"] = frame->isVisible() ? "1" : "0";
    // The main window's focus, also while the window is not the active one.
    QWidget *main = foundation::gui::MainForm();
    QWidget *focus = main ? main->focusWidget() : nullptr;
    state["focus"] = focus ? focus->objectName().toStdString() : "";
    state["projectview.editing"] = frame->View()->IsEditing() ? "1" : "0";
    state["projectview.backlink"] = frame->View()->BackLink()->isVisible() ? "1" : "0";
  }
  {
    std::vector<std::string> projects, files, projectLines, fileLines;
    for (const shell::TRecentFileRec &entry : shell::RecentlyUsedFiles().Projects) {
      projects.push_back(entry.FileName);
      projectLines.push_back(shell::RecentLine(entry));
    }
    for (const shell::TRecentFileRec &entry : shell::RecentlyUsedFiles().Files) {
      files.push_back(entry.FileName);
      fileLines.push_back(shell::RecentLine(entry));
    }
    state["recent.projects"] = Join(projects, ",");
    state["recent.files"] = Join(files, ",");
    state["recent.projectlines"] = Join(projectLines, "|");
    std::vector<std::string> menu;
    for (const shell::TRecentMenuEntry &entry : shell::RecentlyUsedFiles().MenuEntries())
      menu.push_back(entry.IsSeparator ? "-" : entry.FileName);
    state["recent.menu"] = Join(menu, ",");
    state["recent.filelines"] = Join(fileLines, "|");
  }
  if (shell::TBRControlStatesPanel *panel = shell::FindControlStatesPanel()) {
    const bravel::themes::gui::TControlStatesView &view = panel->View();
    state["states.edited"] = view.EditedControl() ? view.EditedControl()->Name() : std::string();
    std::vector<std::string> rows, previews, deletable;
    for (const auto &row : view.Rows()) {
      rows.push_back(bravel::themes::gui::StateCaption(row->State));
      previews.push_back(std::to_string(row->Preview->width()) + "x" + std::to_string(row->Preview->height()));
      if (row->DeleteEnabled)
        deletable.push_back(bravel::themes::gui::StateCaption(row->State));
    }
    state["states.rows"] = Join(rows, "|");
    state["states.previews"] = Join(previews, ",");
    state["states.deletable"] = Join(deletable, "|");
    state["states.rebuilds"] = std::to_string(view.RebuildCount());
    state["states.pending"] = view.RebuildPending() ? "1" : "0";
    state["states.define"] = view.DefineButton().isVisibleTo(&view) ? "1" : "0";
    state["states.top"] = view.StyleCombo().isVisibleTo(&view) ? "1" : "0";
    state["states.combo"] = view.StyleCombo().currentText().toStdString();
    state["states.save"] = view.SaveButton().text().toStdString();
    state["states.debug"] = view.DeveloperView() && view.DebugMemo().isVisibleTo(&view) ? "1" : "0";
    state["states.debugtext"] = view.DebugMemo().toPlainText().replace('\n', '|').toStdString();
  }
  if (shell::WelcomePageExists()) {
    std::vector<std::string> rows;
    for (int row = 0; row < 3; ++row) {
      std::vector<std::string> captions;
      for (const auto &item : shell::WelcomePage().View(row)->Items())
        captions.push_back(item->Caption);
      rows.push_back(Join(captions, ","));
    }
    state["welcome.rows"] = Join(rows, "|");
    state["welcome.compact"] = shell::WelcomePage().Compact() ? "1" : "0";
  }
  if (shell::TSearchResultPanel *search = shell::SearchResultPanel()) {
    state["search.caption"] = search->Caption();
    for (int row = 0; row < search->Count(); ++row)
      state["search.row." + std::to_string(row)] = shell::SearchResultLine(search->Result(row));
  }
  state["dialog.text"] = driver.LastDialogText;
  state["dialog.rows"] = driver.LastDialogRows;
  state["dialog.grid"] = driver.LastDialogGrid;
  state["exception.details"] = driver.LastException;
  if (bravel::debug::TDebugger *debugger = bravel::debug::DebuggerIfMade()) {
    std::vector<std::string> points, scriptPoints;
    for (int i = 0; i < debugger->BreakPoints().Count(); ++i) {
      const bravel::debug::TBRBreakPoint &point = debugger->BreakPoints().Items(i);
      bravel::debug::TDebugTextCoord coord;
      // Where the browser debugger library sets it (line from 1).
      if (debugger->ScriptCoord(point, coord))
        scriptPoints.push_back(coord.FileName + ":" + std::to_string(coord.Line + 1));
      point.GetOwnCoord(coord);
      std::string text = bravel::debug::DomainKindName(coord.Kind) + ":" + coord.FileName + ":" +
                         std::to_string(coord.Line + 1);
      if (!point.Enabled())
        text += ":disabled";
      if (point.Temporary())
        text += ":temporary";
      if (!point.Condition().empty())
        text += ":if " + point.Condition();
      if (point.PassCount() != 0)
        text += ":pass " + std::to_string(point.PassCount());
      points.push_back(text);
    }
    state["debug.breakpoints"] = Join(points, ",");
    state["debug.scriptbreakpoints"] = Join(scriptPoints, ",");
    state["debug.state"] = std::to_string(bravel::debug::IsDebugging() ? debugger->GetRunState(true) : 0);
  }
  state["debug.library"] = bravel::debug::BrowserDebuggerLibraryLoaded() ? "1" : "0";
  state["watches"] = Join(shell::WatchRows(), "|");
  for (const char *name : {"BreakPts", "BreakPts.changes", "CallStack", "Log", "HTTPMonitor", "XMLMonitor",
                           "JSONMonitor", "SQLMonitor", "TextView", "DebugSource", "DebugScripts", "Watches",
                           "DbgIMC", "DbgScripts"})
    state[std::string("debugpanel.") + name] = Join(bravel::debug::gui::PanelRows(name), "|");
  state["debug.execution"] = Join(shell::ExecutionPointRows(), ",");
  for (const auto &[key, value] : driver.Extra)
    state[key] = value;
  state["colorscheme"] = bravel::foundation::gui::ColorSchemeManager().GetCurrentSchemeName();
  state["themes.authoring"] = bravel::themes::gui::ThemeAuthoringMode() ? "1" : "0";
  state["drop.accepted"] = driver.DropAccepted;
  if (bravel::editor::gui::TBRMemo *memo = ShownMemo()) {
    const int lines = memo->lines();
    state["editor.lines"] = std::to_string(lines);
    state["editor.tabwidth"] = std::to_string(memo->tabWidth());
    state["editor.fontsize"] =
        std::to_string(memo->SendScintilla(bravel::editor::gui::TBRMemo::SCI_STYLEGETSIZE, 0));
    state["editor.linenumbers"] = memo->marginWidth(0) > 0 ? "1" : "0";
    for (int line = 0; line < lines; ++line) {
      std::string text = memo->text(line).toStdString();
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
      state["editor.line." + std::to_string(line + 1)] = text;
    }
    int line = 0, column = 0;
    memo->getCursorPosition(&line, &column);
    state["editor.caret"] = std::to_string(line + 1) + "," + std::to_string(column + 1);
    state["editor.caret.line"] = std::to_string(line + 1);
    if (bravel::editor::gui::TBRMemoSource *source = memo->GetSource()) {
      std::vector<std::string> marked;
      for (int mark : source->LinesWithMark(bravel::editor::gui::MarkEnabledBreakpoint))
        marked.push_back(std::to_string(mark + 1));
      state["editor.breakpoints"] = Join(marked, ",");
    }
    state["editor.selection"] = memo->selectedText().toStdString();
    // The window's focus widget, whether or not the window is active.
    state["editor.focused"] = memo->window()->focusWidget() == memo ? "1" : "0";
    state["editor.frame"] = memo->objectName().toStdString();
    const char *language = memo->lexer() ? memo->lexer()->language() : "";
    state["editor.language"] = language ? language : "";
    std::vector<std::string> marked;
    if (bravel::editor::gui::TBRMemoSource *source = memo->GetSource())
      for (int at : source->LinesWithMark(bravel::editor::gui::LineStyleErrorLine))
        marked.push_back(std::to_string(at + 1));
    state["editor.errorlines"] = Join(marked, ",");
    state["editor.readonly"] = memo->isReadOnly() ? "1" : "0";
    std::vector<std::string> collapsed;
    using Sci = QsciScintillaBase;
    for (int at = 0; at < lines; ++at)
      if ((memo->SendScintilla(Sci::SCI_GETFOLDLEVEL, at) & Sci::SC_FOLDLEVELHEADERFLAG) &&
          !memo->SendScintilla(Sci::SCI_GETFOLDEXPANDED, at))
        collapsed.push_back(std::to_string(at + 1));
    state["editor.collapsed"] = Join(collapsed, ",");
    if (auto *code = dynamic_cast<bravel::editor::gui::TBRCodeMemo *>(memo)) {
      std::vector<std::string> kinds;
      for (int kind : code->Requests())
        kinds.push_back(std::to_string(kind));
      state["editor.requests"] = Join(kinds, ",");
      state["smarttag.shows"] = std::to_string(code->SmartTagShowCount());
      state["smarttag.kind"] = code->SmartTagKind();
      // The action smart tags of the source: "line:column:action" each.
      if (auto *source = code->CodeSource()) {
        std::vector<std::string> tags;
        for (int i = 0; i < source->SmartTags().Count(); ++i) {
          const bravel::editor::gui::TSmartTag &tag = source->SmartTags().Item(i);
          tags.push_back(std::to_string(tag.Start.Line + 1) + ":" + std::to_string(tag.Start.Column + 1) + ":" +
                         tag.ActionName);
        }
        state["smarttag.actions"] = Join(tags, ",");
      }
      // The completion list shown (its items, "|" between) and the hint.
      std::vector<std::string> items;
      if (memo->SendScintilla(Sci::SCI_AUTOCACTIVE))
        for (QListWidget *list : memo->findChildren<QListWidget *>())
          if (list->isVisible())
            for (int row = 0; row < list->count(); ++row)
              items.push_back(list->item(row)->text().toStdString());
      state["editor.completion"] = Join(items, "|");
      std::string selected;
      if (!items.empty()) {
        const long length = memo->SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void *>(nullptr));
        selected.resize(size_t(length) + 1);
        memo->SendScintilla(Sci::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void *>(selected.data()));
        selected.resize(size_t(length));
      }
      state["editor.completion.selected"] = selected;
      state["editor.itemhint"] = bravel::editor::gui::ItemHintText(*memo);
      state["editor.hint"] =
          memo->SendScintilla(Sci::SCI_CALLTIPACTIVE) ? memo->property("bravel.hint").toString().toStdString() : "";
      // The words live spelling marks, "line:word" with lines from 1.
      std::vector<std::string> misspelled;
      const long length = memo->SendScintilla(Sci::SCI_GETLENGTH);
      for (long at = 0; at < length;) {
        const long end = memo->SendScintilla(Sci::SCI_INDICATOREND, bravel::editor::gui::SpellingIndicator, at);
        if (memo->SendScintilla(Sci::SCI_INDICATORVALUEAT, bravel::editor::gui::SpellingIndicator, at) && end > at) {
          const int line = int(memo->SendScintilla(Sci::SCI_LINEFROMPOSITION, at));
          std::string word(size_t(end - at), '\0');
          for (long i = at; i < end; ++i)
            word[size_t(i - at)] = char(memo->SendScintilla(Sci::SCI_GETCHARAT, i));
          misspelled.push_back(std::to_string(line + 1) + ":" + word);
        }
        if (end <= at)
          break;
        at = end;
      }
      state["editor.spelling"] = Join(misspelled, ",");
    }
    shell::TCodeEditorRibbonForm &ribbon = shell::CodeEditorRibbon();
    for (bool classList : {true, false}) {
      QComboBox *combo = classList ? ribbon.ClassCombobox() : ribbon.MethodCombobox();
      const std::string key = classList ? "combo.class" : "combo.method";
      state[key] = combo->currentText().toStdString();
      std::vector<std::string> items;
      for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdString());
      state[key + (classList ? "es" : "s")] = Join(items, ",");
    }
  }
  if (shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance()) {
    auto *form = dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm());
    project::TItemEditorFrame *frame = form && form->Item().Editor ? form->Item().Editor->VisibleFrame() : nullptr;
    if (auto *view = frame ? dynamic_cast<bravel::dbdesign::gui::TWebMethodDesignerView *>(form->FrameWidget(*frame))
                           : nullptr) {
      bravel::dbdesign::TWebActionParameterGrid &grid = view->Grid();
      int last = 0;
      for (int row = 1; row < grid.RowCount(); ++row)
        if (!grid.GetCellText(1, row).empty())
          last = row;
      std::vector<std::string> rows;
      for (int row = 1; row <= last; ++row)
        rows.push_back(grid.GetCellText(1, row) + "/" + grid.GetCellText(3, row) + "/" + grid.GetCellText(5, row));
      state["params.rows"] = Join(rows, "|");
      state["params.current"] = std::to_string(grid.CurrentCol) + "," + std::to_string(grid.CurrentRow);
      state["params.editor"] = grid.CellEditor->IsEditing() ? grid.CellEditor->Text : std::string();
    }
  }
  QWidget *tableView = nullptr;
  if (bravel::dbdesign::TTableDesignFrame *frame = CurrentTableFrame(&tableView)) {
    // The panel's widgets as the window shows them: shown (on their page,
    // whether or not it is the current one) and enabled.
    if (QWidget *panel = tableView ? tableView->findChild<QWidget *>("FieldProperties") : nullptr) {
      std::vector<std::string> controls;
      for (QWidget *widget : panel->findChildren<QWidget *>()) {
        const std::string name = widget->objectName().toStdString();
        if (name.empty() || name.rfind("qt_", 0) == 0 || widget->inherits("QTabBar") ||
            widget->inherits("QStackedWidget") || name == "FieldControls" || name.rfind("TabSheet_", 0) == 0)
          continue;
        QWidget *page = widget->parentWidget();
        while (page && page != panel && !page->objectName().startsWith("TabSheet_"))
          page = page->parentWidget();
        const bool onPage = page && page != panel;
        if (!widget->isVisibleTo(onPage ? page : panel) || (onPage && !page->parentWidget()->isVisibleTo(panel)) ||
            !widget->isEnabled())
          continue;
        controls.push_back((onPage ? page->objectName().toStdString() + ":" : std::string()) + name);
      }
      std::sort(controls.begin(), controls.end());
      state["table.controls"] = Join(controls, ",");
    }
    if (auto *notice = tableView ? tableView->findChild<QLabel *>("DescriptionLabel") : nullptr)
      state["table.notice"] = notice->styleSheet().contains("red") ? notice->text().toStdString() : std::string();
    bravel::dbdesign::TTableGrid &grid = frame->Grid();
    std::vector<std::string> rows;
    for (int row = 1; row <= grid.GetMaxRowUsed(); ++row)
      rows.push_back(grid.GetCellText(1, row) + "/" + grid.GetCellText(2, row) + "/" + grid.GetCellText(3, row));
    state["table.rows"] = Join(rows, "|");
    state["table.current"] = std::to_string(grid.CurrentCol) + "," + std::to_string(grid.CurrentRow);
    state["table.editor"] = grid.CellEditor->IsEditing() ? grid.CellEditor->Text : std::string();
    state["table.modified"] = frame->Modified ? "1" : "0";
    state["table.loaderror"] = frame->LoadError();
    std::vector<std::string> keys;
    if (grid.DBTable())
      for (bravel::database::TDBFieldDefinition *field : grid.DBTable()->Fields)
        if (field->Options->PrimaryKey)
          keys.push_back(field->Name);
    state["table.keys"] = Join(keys, ",");
    // The current field's relation: "TABLE.KEY/LABEL", empty for a field
    // that is no relationship.
    bravel::database::TDBFieldDefinition *current = grid.GetProperty_CurrentFieldDef();
    state["table.relation"] = current && current->LookupKind != 0 ? current->RelatedTable + "." +
                                                                        current->RelatedKeyField + "/" +
                                                                        current->RelatedLabelField
                                                                  : std::string();
  }
  if (auto *page = dynamic_cast<bravel::dbdesign::gui::TPageDesignerFrame *>(CurrentDesigner())) {
    state["page.form"] = page->PageForm() ? page->PageForm()->Form() : std::string();
    state["page.states"] = page->GetPageStateText();
    state["page.chain"] = page->ChainText();
    std::vector<std::string> names;
    page->CollectSectionNames(names);
    state["page.sections"] = Join(names, ",");
    std::vector<std::string> shown;
    if (page->PageForm())
      ForEachSection(*page->PageForm()->RootSection(), [&](bravel::controls::TFormSection &section) {
        shown.push_back(section.ControlName() + "=" + section.FormName() + (section.Fixed() ? "(master)" : ""));
      });
    state["page.shown"] = Join(shown, ",");
    bravel::controls::TFormSection *selected = page->PageForm() ? page->PageForm()->SelectedSection() : nullptr;
    state["page.selected"] = selected ? selected->InspectorPanelCaption() : std::string();
  }
  bravel::dbdesign::TQueryDesignFrame *queryFrame = CurrentQueryFrame();
  if (queryFrame) {
    bravel::dbdesign::TQueryFieldGrid &grid = queryFrame->Grid();
    std::vector<std::string> columns;
    for (int col = 0; col <= grid.GetMaxColumnUsed(); ++col)
      columns.push_back(grid.GetCellText(col, bravel::dbdesign::qrField) + "/" +
                        grid.GetCellText(col, bravel::dbdesign::qrTable) + "/" +
                        grid.GetCellText(col, bravel::dbdesign::qrShow) + "/" +
                        grid.GetCellText(col, bravel::dbdesign::qrCriteria));
    state["query.grid"] = Join(columns, "|");
    std::vector<std::string> totals;
    for (int col = 0; col <= grid.GetMaxColumnUsed(); ++col)
      totals.push_back(grid.GetCellText(col, bravel::dbdesign::qrTotal));
    state["query.totals"] = Join(totals, "|");
    bravel::dbdesign::gui::TQueryDesignerView *queryView = nullptr;
    CurrentQueryFrame(&queryView);
    if (queryView) {
      QHeaderView *header = queryView->GridView().Table()->horizontalHeader();
      std::vector<std::string> widths;
      for (int col = 0; col < header->count(); ++col)
        if (header->sectionSize(col) != bravel::dbdesign::TQueryDesignFrame::DefaultColumnWidth)
          widths.push_back(std::to_string(col) + ":" + std::to_string(header->sectionSize(col)));
      state["query.widths"] = Join(widths, ",");
      // Whether the diagram area has the height the query keeps (none kept: empty).
      state["query.splitterkept"] = queryFrame->SplitterTop < 0 ? std::string()
                                    : queryView->Diagram().height() == queryFrame->SplitterTop ? "1"
                                                                                                : "0";
    }
    state["query.selected"] =
        grid.AnyColSelected() ? std::to_string(grid.SelLeft) + "-" + std::to_string(grid.SelRight) : std::string();
    try {
      state["query.sql"] = queryFrame->DesignedSQL();
    } catch (const std::exception &error) {
      state["query.sql"] = std::string("error: ") + error.what();
    }
    state["query.stored"] = queryFrame->StoredSQL();
    // The statement the database runs: the stored queries it uses written
    // out.
    if (bravel::database::TDatabase *data = queryFrame->Query().GetDatabase())
      if (bravel::database::TDBImplementation *driverOf = data->GetImplementation()) {
        bravel::database::TDBQueryDefinition definition(data, queryFrame->Query().GetName());
        bravel::database::TQueryExtensionBlock block;
        block.SetBlockText(driverOf->LoadQueryExtension(definition));
        state["query.system"] = block.GetSystemSQL();
      }
    state["query.loaderror"] = queryFrame->LoadError();
    state["query.modified"] = queryFrame->Modified ? "1" : "0";
  }
  if (shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance())
    if (auto *form = dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()); form && form->Item().Editor)
      if (project::TItemEditorFrame *shown = form->Item().Editor->VisibleFrame())
        state["item.frame"] = shown->Name;
  bravel::dbdesign::gui::TTableQueryView *dataWindow = nullptr;
  if (bravel::dbdesign::TTableQueryViewFrame *data = CurrentDataView(&dataWindow)) {
    state["data.open"] = data->IsOpen() ? "1" : "0";
    // The navigator's buttons that show a picture.
    std::vector<std::string> pictured;
    for (const char *name : {"FirstButton", "PrevButton", "NextButton", "LastButton"})
      if (auto *button = dataWindow ? dataWindow->findChild<QPushButton *>(name) : nullptr;
          button && !button->icon().isNull() && button->text().isEmpty())
        pictured.push_back(name);
    state["data.navigator.pictures"] = Join(pictured, "|");
    std::vector<std::string> columns;
    for (const auto &column : data->Columns())
      columns.push_back(data->FieldNames()[size_t(column.Field)] + ":" + std::to_string(column.Width));
    state["data.columns"] = Join(columns, "|");
    state["data.rows"] = std::to_string(data->IsOpen() ? data->RecordCount() : 0);
    state["data.current"] = std::to_string(data->CurrentRecord());
    state["data.recnum"] = data->RecordNumberText();
    state["data.count"] = data->CountLabelText();
    state["data.modified"] = data->Modified ? "1" : "0";
    state["data.pending"] = data->HasPendingRecord() ? "1" : "0";
    state["data.filter"] = bravel::dbdesign::FilterText(data->Filter(), data->FieldNames());
    // The detail levels' captions, and each level's rows for the current
    // row of the level above.
    std::vector<std::string> details;
    for (int level = 0; level < data->DetailCount(); ++level) {
      const auto &detail = data->Detail(level);
      details.push_back(detail.Caption);
      const std::string key = "data.detail." + std::to_string(level);
      state[key + ".rows"] = std::to_string(detail.Shown.size());
      state[key + ".current"] = std::to_string(detail.Current);
      for (size_t row = 0; row < detail.Shown.size() && row < 12; ++row) {
        std::vector<std::string> values;
        for (const auto &value : detail.Data.Rows[size_t(detail.Shown[row])])
          values.push_back(value ? *value : "(null)");
        state[key + ".row." + std::to_string(row)] = Join(values, "|");
      }
    }
    state["data.details"] = Join(details, "|");
    // The first rows and the current one, "|" between the shown columns'
    // values ("(null)" for a null).
    for (int row = 0; data->IsOpen() && row < data->RecordCount(); ++row) {
      if (row >= 12 && row != data->CurrentRecord() && row != data->RecordCount() - 1)
        continue;
      std::vector<std::string> values;
      for (const auto &column : data->Columns())
        values.push_back(data->Value(row, column.Field) ? data->DisplayText(row, column.Field) : "(null)");
      state["data.row." + std::to_string(row)] = Join(values, "|");
    }
  }
  if (bravel::dbdesign::TQuerySQLDesignerFrame *sqlFrame = CurrentSQLFrame()) {
    state["sql.kind"] = std::to_string(sqlFrame->QueryKind());
    state["sql.readonly"] = sqlFrame->IsReadOnly() ? "1" : "0";
    state["sql.checked"] = sqlFrame->SyntaxChecked() ? "1" : "0";
    state["sql.modified"] = sqlFrame->Modified ? "1" : "0";
    state["sql.text"] = sqlFrame->Text();
  }
  bravel::dbdesign::gui::TRelationshipForm *model = bravel::dbdesign::gui::RelationshipForm(false);
  if (queryFrame || model) {
    bravel::dbdesign::TSchemaDesigner &designer = queryFrame ? queryFrame->Diagram() : model->Designer();
    std::vector<std::string> boxes, links;
    for (const auto &box : designer.Tables)
      boxes.push_back(box->Alias + (box->IsTableSource() ? "" : "(missing)") + "@" +
                      std::to_string(box->Bounds.Left) + "," + std::to_string(box->Bounds.Top) + "," +
                      std::to_string(box->Bounds.Width) + "," + std::to_string(box->Bounds.Height));
    for (const auto &relation : designer.Relations)
      for (const auto &link : relation->Links)
        links.push_back(relation->PrimaryTable->Alias + "." + link->PrimaryField->Name + ">" +
                        relation->RelatedTable->Alias + "." + link->RelatedField->Name + ":" +
                        bravel::dbdesign::RelationKindText(relation->GetRelationKind()) + "/" +
                        std::to_string(link->JoinKind));
    state["diagram.boxes"] = Join(boxes, "|");
    state["diagram.links"] = Join(links, "|");
    std::string selected;
    if (bravel::dbdesign::TSchemaTable *box = designer.SelectedTable())
      selected = box->Alias;
    else if (bravel::dbdesign::TSchemaLink *link = designer.SelectedLink())
      selected = link->Relation->PrimaryTable->Alias + "." + link->PrimaryField->Name + ">" +
                 link->Relation->RelatedTable->Alias + "." + link->RelatedField->Name;
    state["diagram.selected"] = selected;
    state["diagram.modified"] = (queryFrame ? queryFrame->Modified : model->IsModified()) ? "1" : "0";
  }
  if (auto *inspector = bravel::shell::inspector::FindInspectorPanel("Form")) {
    std::vector<std::string> rows, components;
    state["inspector.selection"] = Join(inspector->InspectedNames(), ",");
    for (const auto &row : inspector->Rows().Root().Children)
      rows.push_back(row->Name);
    state["inspector.rows"] = Join(rows, ",");
    for (int i = 0; i < inspector->ComponentList().count(); ++i)
      components.push_back(inspector->ComponentList().itemText(i).toStdString());
    state["inspector.components"] = Join(components, "|");
    state["inspector.error"] = driver.InspectorError;
    for (const std::string &path : driver.InspectorPaths) {
      state["inspector.value." + path] = inspector->PropertyText(path);
      state["inspector.values." + path] = Join(inspector->PropertyValues(path), "|");
    }
  }
  if (auto *events = bravel::shell::inspector::FindInspectorPanel("Events")) {
    std::vector<std::string> rows;
    for (const auto &category : events->Rows().Root().Children) {
      std::vector<std::string> inner;
      for (const auto &row : category->Children) {
        // A web action's parameter rows follow in brackets.
        std::vector<std::string> params;
        for (const auto &param : row->Children)
          params.push_back(param->Name + "=" + param->Text);
        inner.push_back(row->Name + (row->Text.empty() ? "" : "=" + row->Text) +
                        (params.empty() ? "" : "(" + Join(params, ";") + ")"));
      }
      rows.push_back(category->Name + (inner.empty() ? "" : ":" + Join(inner, ",")));
    }
    state["inspector.events"] = Join(rows, "|");
    for (const std::string &path : driver.InspectorPaths)
      state["inspector.eventvalues." + path] = Join(events->PropertyValues(path), "|");
  }
  if (bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner()) {
    state["designer.item"] = designer->Item().GetName();
    const bravel::designers::gui::TDesignedFormDocument &surface = designer->Surface();
    std::ostringstream zoom;
    zoom.precision(6);
    zoom << std::fixed << surface.ZoomFactor();
    std::string text = zoom.str();
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.')
      text.pop_back();
    state["designer.zoom"] = text;
    state["designer.size"] = std::to_string(surface.width()) + "," + std::to_string(surface.height());
    if (bravel::designers::gui::TDesignedFormScrollBox *box = designer->View()) {
      state["designer.pos"] = std::to_string(surface.x()) + "," + std::to_string(surface.y());
      const auto bar = [](const QScrollBar &b) {
        return !b.isHidden() ? std::to_string(b.value()) + "/" + std::to_string(b.maximum()) : std::string("-");
      };
      state["designer.hbar"] = bar(box->HorzScrollBar());
      state["designer.vbar"] = bar(box->VertScrollBar());
      // "themed" while the bars are drawn in the colour scheme; the corner
      // square's "X,Y" while it shows.
      state["designer.bars"] =
          dynamic_cast<bravel::shell::TThemedScrollBar *>(&box->HorzScrollBar()) ? "themed" : "plain";
      QWidget *corner = box->CornerPanel();
      state["designer.corner"] = corner && !corner->isHidden()
                                     ? std::to_string(corner->x()) + "," + std::to_string(corner->y())
                                     : std::string("-");
    }
    // While a move lasts: the part of the design window the frame's view
    // shows beside its scroll bars ("L,T,R,B" of its pixels, right and
    // bottom exclusive).
    if (QWidget *window = designer->Designer().View(); window && designer->View() && designer->Designer().Moving()) {
      const QRect shown = QRect(window->mapFrom(designer->View(), QPoint(0, 0)), designer->View()->ClientSize()) &
                          window->rect();
      state["designer.visible"] = std::to_string(shown.left()) + "," + std::to_string(shown.top()) + "," +
                                  std::to_string(shown.left() + shown.width()) + "," +
                                  std::to_string(shown.top() + shown.height());
    }
    std::vector<std::string> names;
    for (int i = 0; i < surface.Root().ComponentCount(); ++i) {
      names.push_back(surface.Root().Components(i)->Name());
      if (auto *control = dynamic_cast<bravel::controls::TBRControl *>(surface.Root().Components(i)))
        state["designer.bounds." + control->Name()] =
            std::to_string(control->Left()) + "," + std::to_string(control->Top()) + "," +
            std::to_string(control->Width()) + "," + std::to_string(control->Height());
      if (auto *control = dynamic_cast<bravel::controls::TBRControl *>(surface.Root().Components(i)))
        state["designer.stack." + control->Name()] = std::to_string(control->GetIndexInParent());
      if (auto *widget = dynamic_cast<bravel::controls::TWidgetControl *>(surface.Root().Components(i))) {
        std::vector<std::string> inner;
        for (bravel::controls::TBRControl *child : widget->Children())
          inner.push_back(child->Name());
        state["designer.widget." + widget->Name()] = Join(inner, ",");
        state["designer.revision." + widget->Name()] = std::to_string(widget->Revision());
        if (!widget->BrokenMessage().empty())
          state["designer.broken." + widget->Name()] = widget->BrokenMessage();
      }
    }
    state["designer.controls"] = Join(names, ",");
    std::vector<std::string> pictures;
    for (int i = 0; i < surface.Root().ComponentCount(); ++i)
      if (auto *image = dynamic_cast<bravel::controls::TWebImage *>(surface.Root().Components(i)))
        pictures.push_back(image->Picture());
    state["designer.pictures"] = Join(pictures, ",");
    if (bravel::designers::TDocumentBandSet *bands = designer->Bands()) {
      std::vector<std::string> stack, captions;
      for (bravel::designers::TDocumentBand *band : bands->ShownBands()) {
        stack.push_back(band->Name + ":" + std::to_string(band->Band->bravel::controls::TBRControl::Height()));
        captions.push_back(band->DisplayText);
      }
      state["designer.bands"] = Join(stack, ",");
      state["designer.captions"] = Join(captions, ",");
      designer->PlaceBandPanels();
      std::vector<std::string> panels, resizers, active;
      for (bravel::designers::TDocumentBand *band : bands->ShownBands()) {
        if (!band->BandPanel)
          continue;
        panels.push_back(band->Name + ":" + std::to_string(band->BandPanel->PixelTop()) + "+" +
                         std::to_string(band->BandPanel->bravel::controls::TBRWinContainer::Height()) + "/" +
                         std::to_string(band->Resizer->PixelTop()));
        resizers.push_back(band->Resizer->Name());
        if (band->CaptionPanel->Active())
          active.push_back(band->CaptionPanel->DisplayText());
      }
      state["designer.bandpanels"] = Join(panels, ",");
      state["designer.resizers"] = Join(resizers, ",");
      state["designer.activecaption"] = Join(active, ",");
      state["designer.band"] = bands->CurrentBand ? bands->CurrentBand->Name() : "";
      // The edit band's controls: run-time class and data field.
      if (bravel::controls::TWebBand *edit = bands->EditBand.Band) {
        std::vector<std::string> editors;
        const bravel::component::TClassRegistry &registry = bravel::component::TClassRegistry::Instance();
        for (const bravel::controls::TBRControl *control : edit->Children()) {
          const bravel::component::TClassInfo *info = registry.ClassOf(*control);
          const bravel::component::TPropertyInfo *field = info ? info->FindProperty("DataField") : nullptr;
          editors.push_back((info ? info->Name() : std::string("?")) + ":" +
                            (field && field->Get ? std::get<std::string>(field->Get(*control)) : std::string()));
        }
        state["designer.editcontrols"] = Join(editors, ",");
      }
      // Forms have bands but no page.
      if (const bravel::designers::TReportPageSettings *settings = designer->PageSettings()) {
        const bravel::designers::TReportPageSettings &page = *settings;
        state["designer.page"] = bravel::designers::PageTypeName(page.PageSize()) + "," +
                                 bravel::designers::PageOrientationName(page.PageOrientation()) + "," +
                                 std::to_string(page.PageWidth()) + "," + std::to_string(page.PageHeight()) + "," +
                                 std::to_string(page.LeftMargin) + "," + std::to_string(page.TopMargin) + "," +
                                 std::to_string(page.RightMargin) + "," + std::to_string(page.BottomMargin);
      }
    }
    std::vector<std::string> selected;
    for (bravel::controls::TBRControl *control : designer->Designer().Selection())
      selected.push_back(control->Name());
    state["designer.selection"] = Join(selected, ",");
    state["designer.modified"] = designer->Modified ? "1" : "0";
    state["designer.inserting"] = bravel::designers::gui::InsertionState().InsertClassName;
    if (QMenu *menu = designer->Designer().LastContextMenu()) {
      std::vector<std::string> entries;
      for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
          entries.push_back(action->text().remove('&').toStdString());
      state["designer.menu"] = Join(entries, "|");
      state["designer.menuopen"] = menu->isVisible() ? "1" : "0";
    }
    state["designer.inplace"] = designer->Designer().InplaceEditor() ? "1" : "0";
    state["designer.undo"] = std::to_string(designer->Designer().UndoList().size());
    state["designer.redo"] = std::to_string(designer->Designer().RedoList().size());
    state["designer.lockall"] = designer->Designer().LockAll ? "1" : "0";
    state["designer.autoscroll"] = designer->Designer().AutoScrolling() ? "1" : "0";
    std::vector<std::string> ghosts;
    std::vector<bravel::controls::TBRControl *> shown = designer->Designer().Ghosts();
    if (designer->Designer().SizeShadow())
      shown.push_back(designer->Designer().SizeShadow());
    for (bravel::controls::TBRControl *ghost : shown)
      ghosts.push_back(std::to_string(ghost->Left()) + "," + std::to_string(ghost->Top()) + "," +
                       std::to_string(ghost->Width()) + "," + std::to_string(ghost->Height()));
    state["designer.ghosts"] = Join(ghosts, " ");
    state["designer.hooks"] = bravel::designers::gui::DesignerHooksInstalled() ? "1" : "0";
    std::vector<std::string> tabOrder;
    for (bravel::controls::TBRControl *control : designer->Designer().TabOrderControls())
      tabOrder.push_back(control->Name());
    state["designer.taborder"] = Join(tabOrder, ",");
    // The guide lines shown: "NAME@L,T,W,H" of each visible one.
    std::vector<std::string> guides;
    for (QWidget *line : designer->Designer().GuideLines())
      if (line && line->isVisible())
        guides.push_back(line->objectName().toStdString() + "@" + std::to_string(line->x()) + "," +
                         std::to_string(line->y()) + "," + std::to_string(line->width()) + "," +
                         std::to_string(line->height()));
    state["designer.guides"] = Join(guides, " ");
    for (int i = 0; i < surface.Root().ComponentCount(); ++i)
      if (auto *control = dynamic_cast<bravel::controls::TWebControl *>(surface.Root().Components(i))) {
        std::vector<std::string> handlers;
        if (const bravel::component::TClassInfo *info = control->ClassInfo())
          for (const bravel::component::TPropertyInfo *property : info->Properties())
            if (property->Kind == bravel::component::TPropertyKind::pkMethod && property->Get)
              if (const std::string handler = std::get<std::string>(property->Get(*control)); !handler.empty())
                handlers.push_back(property->Name + "=" + handler);
        if (!handlers.empty())
          state["designer.events." + control->Name()] = Join(handlers, ",");
      }
    for (int i = 0; i < surface.Root().ComponentCount(); ++i)
      if (auto *label = dynamic_cast<bravel::controls::TWebLabel *>(surface.Root().Components(i))) {
        state["designer.caption." + label->Name()] = label->Caption();
        state["designer.richtext." + label->Name()] = label->RichTextFormat();
      }
    // Tab controls' shown sheets and composite controls' open popups.
    for (int i = 0; i < surface.Root().ComponentCount(); ++i) {
      bravel::component::TComponent *component = surface.Root().Components(i);
      if (auto *pages = dynamic_cast<bravel::controls::TWebPageControl *>(component))
        state["designer.activepage." + pages->Name()] = pages->ActivePage() ? pages->ActivePage()->Name() : "";
      if (auto *composite = dynamic_cast<bravel::controls::TCompositeControl *>(component);
          composite && composite->GetPopupPart())
        state["designer.popup." + composite->Name()] = composite->IsPopupShown() ? "1" : "0";
      if (auto *composite = dynamic_cast<bravel::controls::TCompositeControl *>(component);
          composite && composite->GetPopupPart()) {
        const bravel::controls::TRect r = composite->GetPopupPart()->BoundsRect();
        state["designer.popupbounds." + composite->Name()] =
            std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right - r.Left) + "," +
            std::to_string(r.Bottom - r.Top);
      }
      // The sizing handles a selected control shows, and its action handle
      // (10): position@centre in the design window's pixels; their kind.
      if (auto *control = dynamic_cast<bravel::controls::TBRControl *>(component); control && control->HandleKind()) {
        std::vector<std::string> handles;
        for (uint8_t position = 1; position <= bravel::controls::HandleSmartTag; ++position) {
          if (position == bravel::controls::HandleMove ||
              !(control->HandlePositions() & bravel::controls::PositionBit(position)))
            continue;
          const bravel::controls::TRect r = control->GetHandleRectAt(false, position);
          handles.push_back(std::to_string(position) + "@" + std::to_string((r.Left + r.Right) / 2) + "," +
                            std::to_string((r.Top + r.Bottom) / 2));
        }
        state["designer.handles." + control->Name()] = Join(handles, " ");
        // 1: the control's own handles; 2: inactive ones (it is not sized).
        state["designer.handlekind." + control->Name()] = std::to_string(control->HandleKind());
      }
    }
  }
  if (shell::TErrorPanel *errors = shell::FindErrorPanel()) {
    QTreeWidget *view = errors->View();
    state["errors.rows"] = std::to_string(view->topLevelItemCount());
    for (int row = 0; row < view->topLevelItemCount() && row < 5; ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < view->columnCount(); ++column)
        cells.push_back(view->topLevelItem(row)->text(column).toStdString());
      state["errors.row." + std::to_string(row)] = Join(cells, " | ");
    }
    errors->UpdateActions();
    state["errors.save.enabled"] = errors->SaveAction()->isEnabled() ? "1" : "0";
    state["errors.copy.enabled"] = errors->CopyAction()->isEnabled() ? "1" : "0";
    state["errors.clear.enabled"] = errors->ClearAction()->isEnabled() ? "1" : "0";
  }
  if (QClipboard *clipboard = QApplication::instance() ? QApplication::clipboard() : nullptr)
    state["clipboard.text"] = clipboard->text().toStdString();
  shell::TMainForm *form = driver.Startup ? driver.Startup->MainForm() : nullptr;
  if (!form)
    return state;
  if (auto *preview = static_cast<shell::TSchemeGalleryPreview *>(
          form->findChild<QObject *>("ColorSchemePreview", Qt::FindDirectChildrenOnly))) {
    state["gallery.pending"] = preview->Pending();
    state["gallery.timer"] = preview->Timer().isActive() ? "1" : "0";
  }
  const QRect bounds = form->geometry();
  state["window.title"] = form->windowTitle().toStdString();
  state["window.left"] = std::to_string(bounds.left());
  state["window.top"] = std::to_string(bounds.top());
  state["window.width"] = std::to_string(bounds.width());
  state["window.height"] = std::to_string(bounds.height());
  state["window.visible"] = form->isVisible() ? "1" : "0";
  state["window.enabled"] = form->centralWidget()->isEnabled() ? "1" : "0";
  if (QScreen *screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    state["screen.left"] = std::to_string(area.left());
    state["screen.width"] = std::to_string(area.width());
  }
  state["starting"] = shell::IsStarting() ? "1" : "0";
  state["output"] = Join(form->OutputLines(), "\n");
  state["documents"] = Join(form->OpenDocuments(), ",");
  shell::TDocumentTabs &tabs = *form->DocumentTabs();
  state["document.current"] = std::to_string(tabs.TabIndex());
  std::vector<std::string> captions, items;
  for (int i = 0; i < tabs.TabCount(); ++i) {
    shell::TDocumentTabItem *item = tabs.TabItem(i);
    captions.push_back(tabs.Bar()->tabText(i).toStdString());
    state["tab." + std::to_string(i) + ".closeAction"] = std::to_string(item->Form->GetCloseAction());
    state["tab." + std::to_string(i) + ".modified"] = item->Form->IsModified() ? "1" : "0";
    if (auto *editor = dynamic_cast<shell::TItemEditorForm *>(item->Form))
      items.push_back(editor->Item().GetName());
  }
  state["tabs.items"] = Join(items, ",");
  state["tabs"] = Join(captions, ",");
  state["tabs.count"] = std::to_string(tabs.TabCount());
  if (tabs.TabIndex() >= 0)
    if (auto *editor = dynamic_cast<shell::TItemEditorForm *>(tabs.TabItem(tabs.TabIndex())->Form))
      state["tabs.current"] = editor->Item().GetName();
  if (QWidget *page = tabs.Panel()->currentWidget(); page && page->objectName() == "EmptyPage")
    if (auto *label = qobject_cast<QLabel *>(page))
      state["document.empty"] = label->text().toStdString();
  if (shell::TDocumentForm *current = tabs.Panel()->CurrentForm()) {
    state["document.form"] = current->GetDisplayName();
    state["document.modified"] = current->IsModified() ? "1" : "0";
    for (QLabel *label : current->findChildren<QLabel *>())
      if (label->isVisibleTo(current))
        state["document.frame"] = label->objectName().toStdString() + ": " + label->text().toStdString();
  }
  if (shell::TDocking *docking = form->Docking()) {
    for (shell::TBRPanel *panel : shell::RegisteredPanels()) {
      const std::string key = "panel." + panel->Name();
      state[key + ".shown"] = panel->IsControlVisible() ? "1" : "0";
      shell::TBRDockSite *site = docking->SiteOfPanel(panel->DockPanel());
      state[key + ".site"] = site ? site->objectName().toStdString() : "";
      state[key + ".active"] = site && site->ActivePanel() == panel->DockPanel() ? "1" : "0";
      state[key + ".caption"] = panel->DockPanel()->windowTitle().toStdString();
      state[key + ".width"] = std::to_string(panel->DockPanel()->width());
      state[key + ".height"] = std::to_string(panel->DockPanel()->height());
    }
    for (const char *name : {"LeftDockSite", "RightDockSite", "BottomDockSite"})
      if (shell::TBRDockSite *site = docking->Site(name)) {
        state[std::string("site.") + name + ".autoHide"] = site->AutoHide() ? "1" : "0";
        state[std::string("site.") + name + ".slidOut"] =
            site->SlidOut() && site->SlidOut()->Panel() ? site->SlidOut()->Panel()->Name() : "";
        // What the user sees of the site: its auto-hide bar or a panel.
        bool shown = false;
        for (QWidget *child : form->findChildren<QWidget *>(QString::fromUtf8(name) + "AutoHideBar"))
          shown = shown || child->isVisible();
        for (shell::TBRDockPanel *dock : site->Panels())
          shown = shown || dock->isVisible();
        state[std::string("site.") + name + ".shown"] = shown ? "1" : "0";
      }
    state["layout.loaded"] = docking->LayoutLoaded() ? "1" : "0";
    state["layout.saving"] = docking->LayoutSaving() ? "1" : "0";
  }
  project::TBRProject *open = project::ProjectManager() ? project::ProjectManager()->Project : nullptr;
  state["project.open"] = open ? "1" : "0";
  state["project.name"] = open ? open->GetName() : "";
  if (open) {
    std::vector<std::string> names;
    for (int list = 0; list < project::ItemListCount; ++list)
      for (int i = 0; i < open->ItemList(list).Count(); ++i)
        names.push_back(open->ItemList(list).GetItem(i)->GetName());
    state["project.items"] = Join(names, ",");
    // The project's theme as its record keeps it and as the design
    // surfaces draw it.
    state["theme.record"] = open->Theme.SourceName;
    for (size_t part = 0; part < open->Theme.SubThemes.size(); ++part) {
      std::string from;
      for (const auto &[key, value] : open->Theme.SubThemes[part].Settings)
        if (key == "ThemeName")
          from = value;
      state["theme.record." + open->Theme.SubThemes[part].SectionName] = from;
    }
    // Each item's stored code language, the project's first.
    std::vector<std::string> languages{open->GetName() + ":" + std::to_string(open->Data->GetCodeLanguage())};
    for (int list = 0; list < project::ItemListCount; ++list)
      for (int i = 0; i < open->ItemList(list).Count(); ++i) {
        project::TBRProjectItem *item = open->ItemList(list).GetItem(i);
        languages.push_back(item->GetName() + ":" + std::to_string(item->Data->GetCodeLanguage()));
      }
    state["project.languages"] = Join(languages, ",");
  }
  if (bravel::themes::TDesignTheme *design = shell::ProjectDesignTheme()) {
    state["theme.design"] = design->GetThemeName();
    state["theme.design.Colors"] = design->Colors().GetThemeName();
    state["theme.design.Fonts"] = design->Fonts().GetThemeName();
    state["theme.design.Color0"] = std::to_string(design->Colors().GetColor(0));
    state["theme.design.Color3"] = std::to_string(design->Colors().GetColor(3));
    state["theme.current"] = bravel::themes::ThemeManager().GetCurrentTheme() == design ? "design" : "other";
  }
  if (shell::TRibbonBar *ribbon = form->Ribbon()) {
    state["ribbon.context"] = shell::RibbonManager().Context();
    state["ribbon.tabs"] = Join(ribbon->TabCaptions(), ",");
    state["ribbon.active"] = ribbon->ActiveTabCaption();
    state["ribbon.groups"] = Join(ribbon->GroupCaptions(), ",");
    state["ribbon.quick"] = Join(ribbon->QuickAccessNames(), ",");
    state["ribbon.rebuilds"] = std::to_string(ribbon->RebuildCount());
    if (shell::TRibbon *model = shell::RibbonManager().Ribbon()) {
      state["ribbon.quickAbove"] = model->QuickAccessAbove ? "1" : "0";
      // Every tab's visible groups, shown or not.
      for (const shell::TRibbonTab &tab : model->Tabs) {
        std::vector<std::string> groups;
        for (const shell::TRibbonGroup &group : tab.Groups)
          if (group.Toolbar && group.Toolbar->Visible)
            groups.push_back(group.Toolbar->Caption);
        state["ribbon.tab." + tab.Caption] = Join(groups, ",");
      }
    }
  }
  shell::TRibbonActions &actions = shell::RibbonActions();
  state["commandModule"] = actions.CommandModule();
  state["actions.count"] = std::to_string(actions.Actions().size());
  for (const auto &action : actions.Actions()) {
    const std::string key = "action." + action->Name();
    state[key + ".enabled"] = action->Enabled ? "1" : "0";
    state[key + ".checked"] = action->Checked ? "1" : "0";
    state[key + ".shortcut"] = actions.GetShortcutText(*action);
    state[key + ".caption"] = action->Caption;
  }
  if (shell::TStatusbarManager *status = shell::StatusbarManager())
    for (int n = 1; n <= 3; ++n)
      state["status." + std::to_string(n)] = status->PanelText(n);
  if (form)
    state["statusbar.visible"] = form->statusBar()->isVisible() ? "1" : "0";
  state["robots.broadcasting"] = shell::RobotEventManager().Broadcasting() ? "1" : "0";
  return state;
}

std::string JsonString(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\')
      out += std::string("\\") + char(c);
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else
      out += char(c);
  }
  return out + "\"";
}

void WriteJson(const TState &state, const std::string &file) {
  std::ofstream out(file);
  out << "{\n";
  size_t i = 0;
  for (const auto &[key, value] : state)
    out << "  " << JsonString(key) << ": " << JsonString(value) << (++i < state.size() ? ",\n" : "\n");
  out << "}\n";
}

bool Expect(TDriver &driver, const std::string &line) {
  const std::vector<std::string> words = Words(line);
  if (words.size() < 3)
    return false;
  const std::string &key = words[1], &op = words[2];
  const std::string value = Rest(line, 3);
  if (key.rfind("inspector.value.", 0) == 0)
    driver.InspectorPaths.push_back(key.substr(16));
  if (key.rfind("inspector.values.", 0) == 0)
    driver.InspectorPaths.push_back(key.substr(17));
  if (key.rfind("inspector.eventvalues.", 0) == 0)
    driver.InspectorPaths.push_back(key.substr(22));
  const TState state = Snapshot(driver);
  const auto it = state.find(key);
  bool ok = false;
  if (op == "absent")
    ok = it == state.end() || it->second.empty();
  else if (it == state.end())
    ok = false;
  else if (op == "=")
    ok = it->second == value;
  else if (op == "contains")
    ok = it->second.find(value) != std::string::npos;
  else if (op == "lacks")
    ok = it->second.find(value) == std::string::npos;
  else if (op == "atleast")
    ok = !it->second.empty() && std::atoll(it->second.c_str()) >= std::atoll(value.c_str());
  if (!ok) {
    ++driver.Failures;
    std::cerr << "FAILED: " << line << "\n  actual: " << (it == state.end() ? "(absent)" : JsonString(it->second))
              << "\n";
  }
  return true;
}

void WriteConfig(const std::string &text) {
  fs::create_directories(foundation::UserDataFolder());
  std::ofstream(foundation::ConfigFileName(), std::ios::binary) << text;
}

void Setup(TDriver &driver, const std::vector<std::string> &words, const std::string &line) {
  if (words[1] == "config") {
    fs::create_directories(foundation::UserDataFolder());
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    for (size_t i = 2; i < words.size(); ++i) {
      const size_t eq = words[i].find('=');
      ini->WriteString("General", words[i].substr(0, eq), words[i].substr(eq + 1));
    }
    ini->UpdateFile();
  } else if (words[1] == "ini") {
    fs::create_directories(foundation::UserDataFolder());
    auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
    ini->WriteString(words.at(2), words.at(3), Rest(line, 4));
    ini->UpdateFile();
  } else if (words[1] == "options") {
    fs::create_directories(foundation::UserDataFolder());
    auto ini = foundation::OpenXMLIniFile(foundation::PackSettingsFileName(), "Configuration", false);
    ini->WriteString("EnvironmentOptions", words.at(2), Rest(line, 3));
    ini->UpdateFile();
  } else if (words[1] == "config-text") {
    WriteConfig(Rest(line, 2));
  } else if (words[1] == "pidfolder") {
    pid_t pid = getppid();
    if (words[2] == "dead") {
      pid = fork();
      if (pid == 0)
        _exit(0);
      waitpid(pid, nullptr, 0);
    }
    const std::string folder = foundation::VersionDataFolder() + "_PID" + std::to_string(pid);
    fs::create_directories(folder);
    std::ofstream(folder + "/left-over.tmp") << "x";
    driver.PidFolders[words[2]] = folder;
  } else if (words[1] == "themes") {
    // The installed themes the environment reads (the program's are beside
    // it; the driver ships none, so designs draw without a theme).
    bravel::themes::SetThemeFolders(Rest(line, 2), foundation::UserThemesFolder());
  } else if (words[1] == "framework") {
    // The framework folder the environment finds (its default-paths file).
    std::ofstream(foundation::DefaultPathsFile(), std::ios::binary) << "[Framework]\nDir=" << Rest(line, 2) << "\n";
  } else if (words[1] == "remove") {
    fs::remove(words.at(2));
  } else if (words[1] == "file") {
    fs::create_directories(fs::path(words[2]).parent_path());
    std::ofstream(words[2], std::ios::binary) << Rest(line, 3);
  } else if (words[1] == "bytes") {
    // The bytes written as pairs of hexadecimal digits.
    std::string bytes;
    const std::string &hex = words.at(3);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    fs::create_directories(fs::path(words[2]).parent_path());
    std::ofstream(words[2], std::ios::binary) << bytes;
  } else if (words[1] == "copy") {
    fs::remove_all(words.at(3));
    fs::create_directories(fs::path(words.at(3)).parent_path());
    fs::copy(words.at(2), words.at(3), fs::copy_options::recursive);
  } else if (words[1] == "customcontrols") {
    const fs::path folder = fs::path(foundation::UserDataFolder()) / "Custom Controls";
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    fs::copy(words.at(2), folder, fs::copy_options::recursive);
  } else if (words[1] == "argument") {
    driver.Arguments.push_back(Rest(line, 2));
  } else if (words[1] == "splashshot") {
    driver.SplashShot = words.at(2);
  } else if (words[1] == "held") {
    // Keys held down while the main window is made (offscreen: the
    // platform answers the modifiers from the last key event).
    for (const std::string &key : words)
      if (key == "ctrl")
        driver.HeldModifiers |= Qt::ControlModifier;
      else if (key == "shift")
        driver.HeldModifiers |= Qt::ShiftModifier;
  } else if (words[1] == "layout") {
    // The dock layout file, "|" standing for a line break.
    std::string text = Rest(line, 2);
    std::replace(text.begin(), text.end(), '|', '\n');
    fs::create_directories(foundation::UserDataFolder());
    std::ofstream(shell::DockLayoutFileName(), std::ios::binary) << text;
  }
}

void PressKeys(shell::TMainForm &form, const std::string &keys) {
  const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(keys));
  if (sequence.isEmpty())
    throw bravel::rtl::Exception("unknown keys: " + keys);
  const QKeyCombination combination = sequence[0];
  QTest::keyClick(&form, combination.key(), combination.keyboardModifiers());
}

int ItemKindOfName(const std::string &name) {
  for (int kind = 0; kind <= 9; ++kind)
    if (QString::fromStdString(project::ItemKindNames(kind)).compare(QString::fromStdString(name),
                                                                     Qt::CaseInsensitive) == 0)
      return kind;
  throw bravel::rtl::Exception("no item kind " + name);
}

void SendRobotEvent(TDriver &driver, const std::vector<std::string> &words) {
  const uint16_t kind = uint16_t(std::stoi(words[1]));
  size_t at = 2;
  bool forced = false;
  if (at < words.size() && words[at] == "forced") {
    forced = true;
    ++at;
  }
  if (at >= words.size()) {
    shell::TRobotEvent::Send(std::make_unique<shell::TRobotEvent>(kind, nullptr), forced);
    return;
  }
  const int itemKind = ItemKindOfName(words[at]);
  const std::string name = at + 1 < words.size() ? words[at + 1] : "Item";
  const std::string oldName = at + 2 < words.size() ? words[at + 2] : "";
  project::TBRProject *owner = &project::ProjectManager()->GetMiscProject();
  driver.Items.push_back(std::make_unique<project::TBRLooseFileItem>(owner, name, uint8_t(itemKind)));
  shell::TRobotEvent::Send(
      std::make_unique<shell::TProjectItemChangeEvent>(kind, owner, driver.Items.back().get(), oldName), forced);
}

// Answers the dialogs in place of the user: the save question with the
// scripted answer, anything else with OK.
void InstallDialogScript(TDriver &driver) {
  foundation::gui::SetDialogScript([&driver](foundation::gui::TDialogRequest &request) {
    driver.Messages.push_back(request.Text);
    if (request.Kind == foundation::gui::TDialogRequest::TKind::InputForm && request.Form &&
        !driver.NextInputs.empty()) {
      request.Form->SetText(driver.NextInputs.front());
      driver.NextInputs.pop_front();
    }
    if (request.Buttons & foundation::gui::mbCancel) {
      if (driver.NextAnswers.empty())
        return driver.SaveAnswer;
      const int answer = driver.NextAnswers.front();
      driver.NextAnswers.erase(driver.NextAnswers.begin());
      return answer;
    }
    if ((request.Buttons & foundation::gui::mbYes) && !driver.NextConfirms.empty()) {
      const int answer = driver.NextConfirms.front();
      driver.NextConfirms.pop_front();
      return answer;
    }
    return foundation::gui::mrOk;
  });
}

// Run on the main thread for a worker: notes the modal question it finds
// open and clicks the scripted answer.
class TAnswerFromWorker : public foundation::TMainThreadAction {
public:
  explicit TAnswerFromWorker(TDriver &driver) : FDriver(driver) {}
  void Execute() override {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
      return;
    FDriver.WorkerQuestion = box->text().toStdString();
    const QMessageBox::StandardButton button = FDriver.SaveAnswer == foundation::gui::mrYes ? QMessageBox::Yes
                                               : FDriver.SaveAnswer == foundation::gui::mrNo ? QMessageBox::No
                                                                                             : QMessageBox::Cancel;
    if (QAbstractButton *answer = box->button(button))
      answer->click();
  }

private:
  TDriver &FDriver;
};

// Closes tab `index` with the real save question on screen. A worker started
// from the question's own loop hands over the action that answers it; a
// question the action never reaches is closed after 20 s (a cancel), and
// the worker is served after it.
void CloseTabServingWorker(TDriver &driver, shell::TMainForm &live, int index) {
  driver.WorkerQuestion.clear();
  foundation::gui::SetDialogScript({});
  TAnswerFromWorker action(driver);
  std::atomic<bool> done{false};
  std::thread worker;
  QTimer start, watchdog;
  start.setSingleShot(true);
  watchdog.setSingleShot(true);
  QObject::connect(&start, &QTimer::timeout, [&] {
    worker = std::thread([&] {
      foundation::RunInMainThread(action);
      done = true;
    });
  });
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (QWidget *modal = QApplication::activeModalWidget())
      modal->close();
  });
  start.start(0);
  watchdog.start(20000);
  live.DocumentTabs()->CloseTabAt(index);
  watchdog.stop();
  while (!done) {
    QCoreApplication::processEvents();
    foundation::MainDispatcher().WaitForMessage(foundation::MainThreadActionMessage,
                                                foundation::MainThreadActionMessage, std::chrono::milliseconds(1));
    foundation::ProcessPendingActions();
  }
  worker.join();
  InstallDialogScript(driver);
}

// Types into the current document's code editor: "\n" is Return, "\e"
// Ctrl+End. With keys, as key events to the control (which a disabled
// window drops); else through the editor's own commands those keys run,
// at the caret.
// Drives a line edit, button or table of the main window as the user would.
void UseMainWindowField(const std::string &command, const std::vector<std::string> &words, const std::string &line) {
  QWidget *main = foundation::gui::MainForm();
  QWidget *field = main ? main->findChild<QWidget *>(QString::fromStdString(words.at(1))) : nullptr;
  if (!field || !field->isVisible())
    throw bravel::rtl::Exception("no field shown: " + line);
  if (command == "fieldclick") {
    auto *button = qobject_cast<QAbstractButton *>(field);
    if (!button)
      throw bravel::rtl::Exception("not a button: " + line);
    QTest::mouseClick(button, Qt::LeftButton);
  } else if (command == "fieldchoose" && qobject_cast<QTabWidget *>(field)) {
    auto *pages = qobject_cast<QTabWidget *>(field);
    int at = -1;
    for (int i = 0; i < pages->count() && at < 0; ++i)
      if (pages->tabText(i) == QString::fromStdString(Rest(line, 2)))
        at = i;
    if (at < 0)
      throw bravel::rtl::Exception("no such page: " + line);
    pages->setCurrentIndex(at);
  } else if (command == "fieldchoose") {
    auto *combo = qobject_cast<QComboBox *>(field);
    const int at = combo ? combo->findText(QString::fromStdString(Rest(line, 2))) : -1;
    if (at < 0)
      throw bravel::rtl::Exception("no such entry: " + line);
    combo->setCurrentIndex(at);
    emit combo->activated(at);
  } else if (command == "fieldtype") {
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (!edit)
      throw bravel::rtl::Exception("not a line edit: " + line);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(Rest(line, 2)));
  } else {
    auto *table = qobject_cast<QTableWidget *>(field);
    const int row = std::stoi(words.at(2)), column = std::stoi(words.at(3));
    QTableWidgetItem *cell = table ? table->item(row, column) : nullptr;
    if (!cell)
      throw bravel::rtl::Exception("no such cell: " + line);
    if (command == "fieldcell")
      cell->setText(QString::fromStdString(Rest(line, 4)));
    else {
      // The cell's editor may be open already (a refused edit stays open).
      const auto openEditor = [table] {
        QLineEdit *editor = nullptr;
        for (QLineEdit *open : table->findChildren<QLineEdit *>())
          if (open->isVisible())
            editor = open;
        return editor;
      };
      QLineEdit *editor = table->currentItem() == cell ? openEditor() : nullptr;
      if (!editor) {
        table->setCurrentItem(cell);
        table->editItem(cell);
        editor = openEditor();
      }
      if (!editor)
        throw bravel::rtl::Exception("no cell editor: " + line);
      editor->selectAll();
      QTest::keyClick(editor, Qt::Key_Delete);
      QTest::keyClicks(editor, QString::fromStdString(Rest(line, 4)));
    }
  }
  QApplication::processEvents();
}

void TypeIntoEditor(const std::string &text, bool keys) {
  bravel::editor::gui::TBRMemo *memo = ShownMemo();
  if (!memo)
    throw bravel::rtl::Exception("no code editor is shown");
  using Sci = QsciScintillaBase;
  std::string run;
  auto flush = [&] {
    if (run.empty())
      return;
    if (keys)
      QTest::keyClicks(memo, QString::fromStdString(run));
    else
      memo->SendScintilla(Sci::SCI_REPLACESEL, 0UL, run.c_str());
    run.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (keys && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
      flush();
      ++i;
      QTest::keyClick(memo, Qt::Key_Tab);
      continue;
    }
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'e')) {
      flush();
      const bool newLine = text[++i] == 'n';
      if (keys)
        QTest::keyClick(memo, newLine ? Qt::Key_Return : Qt::Key_End, newLine ? Qt::NoModifier : Qt::ControlModifier);
      else
        memo->SendScintilla(newLine ? Sci::SCI_NEWLINE : Sci::SCI_DOCUMENTEND);
      continue;
    }
    run += text[i];
  }
  flush();
}

// The most frequent colour other than the paper's inside the box the code
// editor draws the word's first occurrence in.
std::string ProbeWord(const std::string &word) {
  bravel::editor::gui::TBRMemo *memo = shell::ActiveCodeMemo();
  if (!memo)
    throw bravel::rtl::Exception("no code editor is shown");
  const std::string text = memo->text().toStdString();
  const size_t at = text.find(word);
  if (at == std::string::npos)
    throw bravel::rtl::Exception("the code editor does not hold " + word);
  using Sci = QsciScintillaBase;
  memo->SendScintilla(Sci::SCI_SCROLLRANGE, at + word.size(), long(at));
  QApplication::processEvents();
  const int left = int(memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, long(at)));
  const int right = int(memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, long(at + word.size())));
  const int top = int(memo->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, long(at)));
  const int line = int(memo->SendScintilla(Sci::SCI_LINEFROMPOSITION, at));
  const int height = int(memo->SendScintilla(Sci::SCI_TEXTHEIGHT, (unsigned long)line));
  const QImage image = memo->viewport()->grab().toImage();
  const QRgb paper = memo->paper().rgb();
  const double ratio = image.width() / double(std::max(1, memo->viewport()->width()));
  std::map<QRgb, int> counts;
  for (int y = int(top * ratio); y < int((top + height) * ratio) && y < image.height(); ++y)
    for (int x = int(left * ratio); x < int(right * ratio) && x < image.width(); ++x)
      if (const QRgb pixel = image.pixel(x, y) & 0xFFFFFF; pixel != (paper & 0xFFFFFF))
        ++counts[pixel];
  if (counts.empty())
    return "none";
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto &a, const auto &b) { return a.second < b.second; });
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06x", unsigned(most->first));
  return buffer;
}

// The dialog's own OK button, which may check what was entered before it
// closes the dialog; none when the dialog has no such button.
// A debug session on a stand-in of the server side's engine ("debugsession
// start"): it runs at once, pauses when told ("debugsession pause"), and
// answers evaluations from its own table of values ("Value" is 21, "Text"
// 'abc'), lists two threads that a toggle freezes or thaws, and reports its
// stop from a thread of its own, as real engines do.
class TStandInEngine : public bravel::debug::TNativeDbgEngine {
public:
  using TNativeDbgEngine::TNativeDbgEngine;
  void StartProgram() override { State = bravel::debug::rsRunning; }
  void Continue() override { SetState(bravel::debug::rsRunning); }
  void PauseProgram() override { SetState(bravel::debug::rsPaused); }
  void ProgramReset() override {
    if (State == bravel::debug::rsStopped)
      return;
    const uint8_t old = State;
    State = bravel::debug::rsStopped;
    if (Reporter().joinable())
      Reporter().join();
    Reporter() = std::thread([old] { bravel::debug::ReportEngineState(bravel::debug::ekNative, old, bravel::debug::rsStopped); });
  }
  bool Evaluate(const std::string &expression, std::string &text) override {
    const auto it = Values.find(expression);
    if (it == Values.end())
      return false;
    text = it->second;
    return true;
  }
  bool Modify(const std::string &expression, const std::string &value) override {
    if (!Values.count(expression))
      return false;
    Values[expression] = value;
    return true;
  }
  uint8_t GetDebuggerstate() override { return State; }
  int GetThreadCount() override { return int(Threads.size()); }
  void GetThreadText(int index, std::string &text) override {
    text = Threads.at(size_t(index)).first + (Threads.at(size_t(index)).second ? " (frozen)" : "");
  }
  void ToggleThreadState(int index) override { Threads.at(size_t(index)).second = !Threads.at(size_t(index)).second; }
  void SetState(uint8_t state) {
    const uint8_t old = State;
    State = state;
    bravel::debug::ReportEngineState(bravel::debug::ekNative, old, state);
  }
  // The thread that reported the last stop; joined before the next one and
  // when the driver ends.
  static std::thread &Reporter() {
    static std::thread reporter;
    return reporter;
  }

  uint8_t State = bravel::debug::rsStarted;
  std::map<std::string, std::string> Values{{"Value", "21"}, {"Text", "'abc'"}};
  std::vector<std::pair<std::string, bool>> Threads{{"1 main", false}, {"2 worker", false}};
};

TStandInEngine *GStandIn = nullptr;

void DriveDebugSession(const std::vector<std::string> &words) {
  bravel::debug::TDebugger &debugger = bravel::debug::Debugger();
  const std::string &verb = words.at(1);
  if (verb == "start") {
    debugger.SetScriptEngineFactory(nullptr);
    debugger.SetNativeEngineFactory([](bravel::debug::TDebugger &owner) {
      auto engine = std::make_unique<TStandInEngine>(owner);
      GStandIn = engine.get();
      return std::unique_ptr<bravel::debug::TNativeDbgEngine>(std::move(engine));
    });
    bravel::debug::TSessionWaits waits;
    waits.Wait = [](int, int, int) { return 0; };
    waits.Sleep = [](int) {};
    waits.Probe = [](const std::string &, std::string &) { return true; };
    debugger.SetSessionWaits(waits);
    bool finished = false;
    debugger.SetStartFinishedHandler([&finished](int) { finished = true; });
    // The start page is the stand-in's own: the project needs no page.
    if (bravel::debug::TDebugProject *project = debugger.Project())
      project->ChooseRunPorts();
    debugger.StartSession("http://127.0.0.1/");
    if (!bravel::debug::IsDebugging())
      throw bravel::rtl::Exception("the debug session did not start");
    while (!finished) {
      foundation::MainDispatcher().WaitForMessage();
      foundation::MainDispatcher().ProcessMessages();
    }
    debugger.SetStartFinishedHandler(nullptr);
  } else if (verb == "pause") {
    if (!bravel::debug::IsDebugging() || !GStandIn)
      throw bravel::rtl::Exception("no debug session");
    GStandIn->SetState(bravel::debug::rsPaused);
  } else if (verb == "value") {
    if (!bravel::debug::IsDebugging() || !GStandIn)
      throw bravel::rtl::Exception("no debug session");
    GStandIn->Values[words.at(2)] = words.at(3);
  } else
    throw bravel::rtl::Exception("debugsession start|pause|value NAME VALUE");
}

// A session of the real engine, started by Run ("action ACT_Run"):
// "debugrun prepare" leaves the browser side out of the next session and
// follows its start, "debugrun ready" waits (at most 120 s, as each wait)
// until the started program answered, "debugrun stop" until the server
// program is paused at a stop the engine has not reported before and its
// execution point has been shown, "debugrun ended" until the session is
// over.
long GLastReportedStop = 0;

void WaitForSession(const std::string &what, const std::function<bool()> &done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 120000)
      throw bravel::rtl::Exception("the debug session never came to: " + what);
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    foundation::ProcessPendingActions();
  }
}

bravel::debug::TGdbDbgEngine *GdbEngine() {
  return bravel::debug::IsDebugging()
             ? dynamic_cast<bravel::debug::TGdbDbgEngine *>(bravel::debug::Debugger().NativeEngine())
             : nullptr;
}

int GStartResult = -2; // -2 while the start thread of the session runs

QWidget *TopLevelWindow(const std::string &title) {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle().toStdString() == title)
      return widget;
  return nullptr;
}

void DriveDebugRun(const std::vector<std::string> &words) {
  const std::string &verb = words.at(1);
  if (verb == "prepare" || verb == "browser") {
    if (verb == "prepare")
      bravel::debug::Debugger().SetScriptEngineFactory(nullptr);
    GStartResult = -2;
    bravel::debug::Debugger().SetStartFinishedHandler([](int result) { GStartResult = result; });
  } else if (verb == "window") {
    // What the wait saw last, for its failure.
    std::string seen = verb;
    WaitForSession(seen, [&seen] {
      if (GStartResult != -2 && !bravel::debug::IsDebugging())
        throw bravel::rtl::Exception("the debug session ended");
      QWidget *window = TopLevelWindow("Bravel Debug Browser");
      bravel::debug::TScriptDbgEngine *engine =
          bravel::debug::IsDebugging() ? bravel::debug::Debugger().ScriptEngine() : nullptr;
      const uint8_t state = engine ? engine->GetDebuggerstate() : uint8_t(0);
      seen = "window (" + std::string(bravel::debug::BrowserDebuggerLibraryLoaded() ? "library loaded" : "no library") +
             (engine ? ", browser state " + std::to_string(state) : std::string(", no browser side")) +
             (window ? ", window shown)" : ", no window)");
      if (!window || state < bravel::debug::rsStarted)
        return false;
      // Loaded: the address box names the page and Stop is off again.
      const auto *address = window->findChild<QLineEdit *>("dxBarEdit_Address");
      for (const QAction *action : window->findChildren<QAction *>())
        if (action->text() == "Stop" && action->isEnabled())
          return false;
      return address && address->text().startsWith("http");
    });
  } else if (verb == "pause") {
    WaitForSession(verb, [] {
      if (!bravel::debug::IsDebugging() || !bravel::debug::Debugger().ScriptEngine())
        throw bravel::rtl::Exception("the debug session ended");
      const uint8_t state = bravel::debug::Debugger().ScriptEngine()->GetDebuggerstate();
      return state == bravel::debug::rsPaused || state == bravel::debug::rsPausedNoSource;
    });
  } else if (verb == "resumed") {
    // The browser side runs on after a pause.
    WaitForSession(verb, [] {
      if (!bravel::debug::IsDebugging() || !bravel::debug::Debugger().ScriptEngine())
        throw bravel::rtl::Exception("the debug session ended");
      const uint8_t state = bravel::debug::Debugger().ScriptEngine()->GetDebuggerstate();
      return state != bravel::debug::rsPaused && state != bravel::debug::rsPausedNoSource;
    });
  } else if (verb == "ready") {
    WaitForSession(verb, [] { return GStartResult != -2; });
    if (GStartResult != bravel::debug::dwReady)
      throw bravel::rtl::Exception("the program did not answer: " + std::to_string(GStartResult));
  } else if (verb == "stop") {
    WaitForSession(verb, [] {
      bravel::debug::TGdbDbgEngine *engine = GdbEngine();
      if (!engine)
        throw bravel::rtl::Exception("the debug session ended");
      return engine->ReportedStops() > GLastReportedStop;
    });
    GLastReportedStop = GdbEngine()->ReportedStops();
  } else if (verb == "ended") {
    WaitForSession(verb, [] { return !bravel::debug::IsDebugging(); });
    GLastReportedStop = 0;
  } else
    throw bravel::rtl::Exception("debugrun prepare|browser|window|pause|resumed|ready|stop|ended");
}

// Background HTTP requests to the running program on loopback ("request
// NAME METHOD PATH [BODY]", curl on the run's port), and the wait for one's
// answer ("request NAME wait": key request.NAME, the body it got).
std::map<std::string, std::unique_ptr<QProcess>> GRequests;
// The folder of the script being replayed, where its helpers are.
std::string GScriptDir;

// The named background process of processes (a kind of them) once it has
// ended (with what it gives), taken out of the list.
std::unique_ptr<QProcess> WaitForBackground(std::map<std::string, std::unique_ptr<QProcess>> &processes,
                                            const std::string &name, const std::string &kind,
                                            const std::string &what) {
  auto found = processes.find(name);
  if (found == processes.end())
    throw bravel::rtl::Exception("no " + kind + " " + name);
  std::unique_ptr<QProcess> process = std::move(found->second);
  processes.erase(found);
  WaitForSession("the " + what + " of " + name, [&process] { return process->state() == QProcess::NotRunning; });
  return process;
}

void DriveRequest(std::map<std::string, std::string> &state, const std::vector<std::string> &words,
                  const std::string &line) {
  const std::string &name = words.at(1);
  if (words.at(2) == "wait") {
    const std::unique_ptr<QProcess> process = WaitForBackground(GRequests, name, "request", "answer");
    state["request." + name] = process->readAllStandardOutput().trimmed().toStdString();
    return;
  }
  bravel::debug::TDebugProject *project = bravel::debug::Debugger().Project();
  if (!project)
    throw bravel::rtl::Exception("no project to send requests to");
  auto process = std::make_unique<QProcess>();
  if (words.at(2) == "zeep") {
    // Debian's zeep is the system interpreter's, whatever python3 comes
    // first on the path.
    QStringList arguments{QString::fromStdString(GScriptDir + "/SoapCall.py"), QString::fromStdString(words.at(3)),
                          QString::fromStdString("http://127.0.0.1:" + std::to_string(project->RunHTTPPort()) +
                                                 "/?cls=soap"),
                          QString::fromStdString(words.at(4))};
    if (words.size() > 5)
      arguments << QString::fromStdString(Rest(line, 5));
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start("/usr/bin/python3", arguments);
    if (!process->waitForStarted())
      throw bravel::rtl::Exception("/usr/bin/python3 did not start");
    GRequests[name] = std::move(process);
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(project->RunHTTPPort()) + words.at(3);
  QStringList arguments{"-s", "--max-time", "300", "-X", QString::fromStdString(words.at(2))};
  if (words.size() > 4)
    arguments << "-H" << "Content-Type: application/json" << "--data-binary" << QString::fromStdString(Rest(line, 4));
  arguments << QString::fromStdString(url);
  process->start("curl", arguments);
  if (!process->waitForStarted())
    throw bravel::rtl::Exception("curl did not start");
  GRequests[name] = std::move(process);
}

// Headless Chromium on a page of the running program ("browse NAME PATH",
// in the background, a profile of its own under the home folder), and the
// wait for it ("browse NAME wait [TEXT]": key browse.NAME the document
// after the page loaded, browse.NAME.console the console's messages ("|"
// between), browse.NAME.count how often TEXT stands in the document).
std::map<std::string, std::unique_ptr<QProcess>> GBrowsers;


void DriveBrowse(std::map<std::string, std::string> &state, const std::vector<std::string> &words,
                 const std::string &line) {
  const std::string &name = words.at(1);
  if (words.at(2) == "wait") {
    const std::unique_ptr<QProcess> process = WaitForBackground(GBrowsers, name, "browser", "page");
    const std::string document = process->readAllStandardOutput().toStdString();
    std::vector<std::string> messages;
    std::istringstream errors(process->readAllStandardError().toStdString());
    for (std::string row; std::getline(errors, row);) {
      // [pid:tid:...:INFO:CONSOLE(3)] "text", source: URL (3)
      const size_t console = row.find(":CONSOLE");
      const size_t open = console == std::string::npos ? console : row.find("] \"", console);
      const size_t close = open == std::string::npos ? open : row.rfind("\", source: ");
      if (close != std::string::npos && close > open + 3)
        messages.push_back(row.substr(open + 3, close - open - 3));
    }
    state["browse." + name] = document;
    state["browse." + name + ".console"] = Join(messages, "|");
    const std::string counted = words.size() > 3 ? Rest(line, 3) : std::string();
    size_t count = 0;
    for (size_t at = counted.empty() ? std::string::npos : document.find(counted); at != std::string::npos;
         at = document.find(counted, at + counted.size()))
      ++count;
    state["browse." + name + ".count"] = std::to_string(count);
    return;
  }
  bravel::debug::TDebugProject *project = bravel::debug::Debugger().Project();
  if (!project)
    throw bravel::rtl::Exception("no project to browse");
  // browse NAME PATH click ID: the page's element clicked with the mouse
  // once it shows (scripts/BrowsePage.py drives Chromium for it).
  const bool click = words.size() > 4 && words[3] == "click";
  // A project without server side is served from its public folder by
  // the environment's local host.
  const int port = project->HasServerSide() ? project->RunHTTPPort() : int(bravel::debug::VappHost().HttpPort());
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + (click ? words.at(2) : Rest(line, 2));
  const std::string profile = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/chromium-" + name;
  auto process = std::make_unique<QProcess>();
  if (click) {
    QStringList arguments{QString::fromStdString(GScriptDir + "/BrowsePage.py"), QString::fromStdString(url),
                          QString::fromStdString(profile), QString::fromStdString(words.at(4))};
    // The page after the click, beside the test's other pictures.
    if (const char *shots = std::getenv("BRAVEL_SHOT_DIR")) {
      fs::create_directories(shots);
      arguments << QString::fromStdString(std::string(shots) + "/browse-" + name + ".png");
    }
    // "... click ID upload FILE": the page's file field takes FILE first.
    if (words.size() > 6 && words[5] == "upload")
      arguments << "--upload" << QString::fromStdString(words[6]);
    process->start("python3", arguments);
    if (!process->waitForStarted())
      throw bravel::rtl::Exception("python3 did not start");
    GBrowsers[name] = std::move(process);
    return;
  }
  const QStringList arguments{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--no-default-browser-check", "--disable-background-networking",
                              "--disable-component-update", "--disable-sync", "--disable-extensions",
                              QString::fromStdString("--user-data-dir=" + profile), "--enable-logging=stderr",
                              // The document once the page's own requests
                              // (a form's script fetched at start) are done.
                              "--v=0", "--virtual-time-budget=10000", "--dump-dom", QString::fromStdString(url)};
  process->start("chromium", arguments);
  if (!process->waitForStarted())
    throw bravel::rtl::Exception("chromium did not start");
  GBrowsers[name] = std::move(process);
}

// The file's text becomes a closed item's stored server code ("setcode
// ITEM FILE"), its browser code ("setcode ITEM browser FILE") or its
// design-time code ("setcode ITEM design FILE"): for items without a code
// view of their own.
void SetItemCode(const std::string &itemName, const std::string &fileName, int side) {
  project::TBRProject *open = project::ProjectManager()->Project;
  project::TBRProjectItem *item = open ? open->FindItem(itemName) : nullptr;
  std::ifstream file(fileName, std::ios::binary);
  if (!item || !file)
    throw bravel::rtl::Exception("no item " + itemName + " or no file " + fileName);
  std::ostringstream text;
  text << file.rdbuf();
  const std::string code = text.str();
  item->Data->WithWritableCopy([&](bravel::database::TStorageRecord *) {
    foundation::TBRMemoryStream *stream = item->Data->GetEditStream(side);
    if (!stream)
      throw bravel::rtl::Exception("no code " + std::to_string(side) + " in " + itemName);
    stream->Clear();
    stream->WriteBuffer(code.data(), int32_t(code.size()));
  });
}

// The colour-scheme gallery as a user works it: "open" drops it down,
// "hover NAME" rests the mouse on a scheme, "click NAME" chooses one (the
// drop-down closes first, as a click closes it), "close" closes it, "fire"
// is the preview timer's time-out (an error when the timer is off).
void DriveSchemeGallery(shell::TMainForm &form, const std::vector<std::string> &words) {
  auto *button = form.findChild<QToolButton *>("Color scheme");
  QMenu *menu = button ? button->menu() : nullptr;
  if (!menu)
    throw bravel::rtl::Exception("no colour-scheme gallery");
  const std::string &verb = words.at(1);
  auto entry = [&](const std::string &name) {
    auto *action = menu->findChild<QAction *>(QString::fromStdString(name));
    if (!action || !menu->actions().contains(action))
      throw bravel::rtl::Exception("the gallery has no scheme " + name);
    return action;
  };
  if (verb == "open")
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  else if (verb == "hover")
    entry(words.at(2))->hover();
  else if (verb == "click") {
    QAction *action = entry(words.at(2));
    menu->hide();
    action->trigger();
  } else if (verb == "close")
    menu->hide();
  else if (verb == "fire") {
    auto *preview = static_cast<shell::TSchemeGalleryPreview *>(
        form.findChild<QObject *>("ColorSchemePreview", Qt::FindDirectChildrenOnly));
    if (!preview || !preview->Timer().isActive())
      throw bravel::rtl::Exception("the preview timer is off");
    preview->Fire();
  } else
    throw bravel::rtl::Exception("gallery open|hover NAME|click NAME|close|fire");
}

QPushButton *OKButtonOf(QDialog &dialog) {
  for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
    if (button->window() != &dialog || !button->isVisible())
      continue;
    const QString text = button->text().remove('&');
    if (text.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0)
      return button;
  }
  return nullptr;
}

// The grid's open colour combo (no meta-object of its own: found by type).
bravel::themes::gui::TGalleryColorComboBox *VisibleColorCombo(QTreeView &grid) {
  for (QWidget *widget : grid.viewport()->findChildren<QWidget *>())
    if (auto *combo = dynamic_cast<bravel::themes::gui::TGalleryColorComboBox *>(widget); combo && combo->isVisible())
      return combo;
  return nullptr;
}

// The ribbon's gallery combo box NAME, the shown one first (the ribbon
// keeps the boxes of forms not shown now); null when there is none.
bravel::themes::gui::TGalleryComboBox *RibbonGalleryBox(shell::TMainForm &live, const std::string &name) {
  bravel::themes::gui::TGalleryComboBox *found = nullptr;
  for (QWidget *widget : live.Ribbon()->findChildren<QWidget *>(QString::fromStdString(name)))
    if (auto *box = dynamic_cast<bravel::themes::gui::TGalleryComboBox *>(widget))
      if (!found || (box->isVisible() && !found->isVisible()))
        found = box;
  return found;
}

// An open colour combo is left as the user leaves it: the focus goes to the
// grid (without a focused window the grid closes it itself).
// The open gallery combo of a row (a colour or a font name); null when none.
bravel::themes::gui::TGalleryComboBox *VisibleGalleryCombo(QTreeView &grid) {
  for (QWidget *widget : grid.viewport()->findChildren<QWidget *>())
    if (auto *combo = dynamic_cast<bravel::themes::gui::TGalleryComboBox *>(widget); combo && combo->isVisible())
      return combo;
  return nullptr;
}

void LeaveColorEditor(QTreeView &grid) {
  QPointer<bravel::themes::gui::TGalleryComboBox> open = VisibleGalleryCombo(grid);
  if (!open)
    return;
  grid.setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  if (open && open->isVisible()) {
    emit grid.itemDelegate()->commitData(open);
    emit grid.itemDelegate()->closeEditor(open);
    QApplication::processEvents();
  }
}

// Answers the modal dialog on top with the first armed answer.
// An inspector step: a component picked in the drop-down, a text typed
// into a row's in-place editor and Enter, a row's dialog, the name filter.
void RunInspectorStep(TDriver &driver, const std::vector<std::string> &words, const std::string &line) {
  namespace inspector = bravel::shell::inspector;
  const std::string &verb = words.at(1);
  inspector::TBRObjectInspectorPanel *panel =
      inspector::FindInspectorPanel(verb == "event" || verb == "eventshot" ? "Events" : "Form");
  if (!panel)
    throw bravel::rtl::Exception("no inspector panel: " + line);
  panel->ShowPanel();
  QApplication::processEvents();
  const size_t before = driver.Messages.size();
  if (verb == "select") {
    QComboBox &list = panel->ComponentList();
    const QString prefix = QString::fromStdString(words.at(2) + ":");
    int at = -1;
    for (int i = 0; i < list.count() && at < 0; ++i)
      if (list.itemText(i).startsWith(prefix))
        at = i;
    if (at < 0)
      throw bravel::rtl::Exception("the component list has no " + words.at(2));
    list.setCurrentIndex(at);
    emit list.activated(at);
  } else if (verb == "set" || (verb == "event" && words.size() > 3)) {
    inspector::TInspectorRow *row = panel->Rows().FindRow(words.at(2));
    if (!row)
      throw bravel::rtl::Exception("the inspector has no row " + words.at(2));
    QTreeView &grid = panel->Grid();
    LeaveColorEditor(grid);
    const QModelIndex index = panel->Model().IndexOf(row, 1);
    grid.scrollTo(index);
    grid.setCurrentIndex(index);
    QApplication::processEvents();
    const auto editorOpen = [&grid] {
      for (QWidget *widget : grid.viewport()->findChildren<QWidget *>())
        if ((widget->objectName() == "InspectorValue" || widget->objectName() == "InspectorValueList") &&
            widget->isVisible())
          return true;
      return false;
    };
    if (!editorOpen())
      grid.edit(index);
    QApplication::processEvents();
    const QString text = QString::fromStdString(Rest(line, 3));
    QWidget *editor = nullptr;
    if (auto *combo = grid.viewport()->findChild<QComboBox *>("InspectorValueList"); combo && combo->isVisible()) {
      if (combo->isEditable())
        combo->setEditText(text);
      else if (const int entry = combo->findText(text); entry >= 0)
        combo->setCurrentIndex(entry);
      else
        throw bravel::rtl::Exception("the drop-down has no entry " + text.toStdString());
      editor = combo->isEditable() ? static_cast<QWidget *>(combo->lineEdit()) : combo;
    } else if (QLineEdit *edit = [&grid]() -> QLineEdit * {
                 // Editors closed before are gone only with the event loop.
                 for (QLineEdit *line : grid.viewport()->findChildren<QLineEdit *>("InspectorValue"))
                   if (line->isVisible())
                     return line;
                 return nullptr;
               }()) {
      edit->selectAll();
      QTest::keyClicks(edit, text);
      editor = edit;
    }
    if (!editor)
      throw bravel::rtl::Exception("no in-place editor on " + words.at(2));
    QTest::keyClick(editor, Qt::Key_Return);
  } else if (verb == "gallery") {
    // inspector gallery ROW: the row's colour editor opened and its gallery
    // dropped down (inspector.gallery: the picker's name,
    // inspector.gallery.items: its enabled items and commands);
    // inspector gallery hover|click ITEM, leave (the drop-down closed),
    // fire (its timers run out), shot FILE.
    namespace tg = bravel::themes::gui;
    static QPointer<tg::TGalleryComboBox> open;
    // The controller the open drop-down works on.
    const auto controllerOf = [](tg::TGalleryComboBox &combo) -> tg::TRibbonGalleryController * {
      auto *colors = dynamic_cast<tg::TGalleryColorComboBox *>(&combo);
      if (!colors)
        return combo.GalleryController();
      if (colors->DesignPicker())
        return colors->DesignPicker();
      return &tg::GetGalleryController<tg::TCustomColorPickerController>();
    };
    const std::string &what = words.at(2);
    if (what != "hover" && what != "click" && what != "leave" && what != "fire" && what != "shot") {
      inspector::TInspectorRow *row = panel->Rows().FindRow(what);
      if (!row)
        throw bravel::rtl::Exception("the inspector has no row " + what);
      QTreeView &grid = panel->Grid();
      LeaveColorEditor(grid);
      const QModelIndex index = panel->Model().IndexOf(row, 1);
      grid.scrollTo(index);
      grid.setCurrentIndex(index);
      grid.edit(index);
      QApplication::processEvents();
      open = VisibleGalleryCombo(grid);
      if (!open)
        throw bravel::rtl::Exception("no gallery combo on " + what);
      open->DropDown();
      QApplication::processEvents();
      if (!open->GalleryMenu() || !open->GalleryMenu()->isVisible())
        throw bravel::rtl::Exception("the colour editor of " + what + " drops down no gallery");
      std::vector<std::string> items;
      for (QAction *entry : open->GalleryMenu()->findChildren<QAction *>())
        if (!entry->objectName().isEmpty() && entry->isEnabled())
          items.push_back(entry->objectName().toStdString());
      driver.Facts["inspector.gallery"] = controllerOf(*open)->Name();
      driver.Facts["inspector.gallery.items"] = Join(items, ",");
    } else {
      if (!open || !open->GalleryMenu())
        throw bravel::rtl::Exception("no inspector gallery is open");
      QMenu &menu = *open->GalleryMenu();
      tg::TRibbonGalleryController *controller = controllerOf(*open);
      if (what == "hover" || what == "click") {
        QAction *entry = menu.findChild<QAction *>(QString::fromStdString(words.at(3)));
        if (!entry || !entry->isEnabled())
          throw bravel::rtl::Exception("no enabled entry " + words[3] + " in the inspector's gallery");
        if (what == "hover")
          entry->hover();
        else
          entry->trigger();
      } else if (what == "leave")
        menu.close();
      else if (what == "fire") {
        const bool hover = controller->HoverTimer().Enabled(), leave = controller->LeaveTimer().Enabled();
        if (hover)
          controller->HoverTimer().Fire();
        if (leave)
          controller->LeaveTimer().Fire();
      } else {
        for (int turn = 0; turn < 5; ++turn)
          QApplication::processEvents();
        fs::create_directories(fs::path(words.at(3)).parent_path());
        if (QScreen *screen = QGuiApplication::primaryScreen(); !screen || !screen->grabWindow(0).save(QString::fromStdString(words.at(3)), "PNG"))
          throw bravel::rtl::Exception("cannot write " + words[3]);
      }
      QApplication::processEvents();
      const bool hover = controller->HoverTimer().Enabled(), leave = controller->LeaveTimer().Enabled();
      driver.Facts["inspector.gallery.timers"] =
          hover && leave ? "hover,leave" : hover ? "hover" : leave ? "leave" : "none";
      driver.Facts["inspector.gallery.open"] = menu.isVisible() ? "1" : "0";
    }
  } else if (verb == "pick") {
    // inspector pick ROW TAB ENTRY: the colour list of the row opened,
    // its tab TAB shown and its entry ENTRY clicked (inspector.tabs: the
    // drop-down's tabs, "," between).
    inspector::TInspectorRow *row = panel->Rows().FindRow(words.at(2));
    if (!row)
      throw bravel::rtl::Exception("the inspector has no row " + words.at(2));
    QTreeView &grid = panel->Grid();
    const QModelIndex index = panel->Model().IndexOf(row, 1);
    grid.scrollTo(index);
    grid.setCurrentIndex(index);
    grid.edit(index);
    QApplication::processEvents();
    bravel::themes::gui::TColorComboBox *combo = nullptr;
    if (auto *gallery = VisibleColorCombo(grid); gallery && !gallery->DesignPicker() && !gallery->UseThemeColors()) {
      gallery->DropDown();
      combo = gallery->ColorList();
    } else if (auto *list = grid.viewport()->findChild<bravel::themes::gui::TColorComboBox *>(); list && list->isVisible()) {
      combo = list;
      combo->showPopup();
    }
    if (!combo)
      throw bravel::rtl::Exception("no colour list on " + words.at(2));
    QApplication::processEvents();
    std::vector<std::string> tabs;
    int tab = -1;
    for (int i = 0; i < combo->Tabs()->count(); ++i) {
      tabs.push_back(combo->Tabs()->tabText(i).toStdString());
      if (tabs.back() == words.at(3))
        tab = i;
    }
    driver.Facts["inspector.tabs"] = Join(tabs, ",");
    if (tab < 0)
      throw bravel::rtl::Exception("the colour drop-down has no tab " + words.at(3));
    combo->Tabs()->setCurrentIndex(tab);
    const QList<QListWidgetItem *> found = combo->List()->findItems(QString::fromStdString(words.at(4)), Qt::MatchExactly);
    if (found.isEmpty())
      throw bravel::rtl::Exception("the colour drop-down has no entry " + words.at(4));
    combo->List()->setCurrentItem(found.front());
    combo->List()->scrollToItem(found.front());
    QApplication::processEvents();
    if (const char *shots = std::getenv("BRAVEL_SHOT_DIR"); shots && words.size() > 5 && words[5] == "shot") {
      fs::create_directories(shots);
      if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QString::fromStdString(std::string(shots) + "/inspector-colorlist.png"), "PNG");
    }
    emit combo->List()->itemClicked(found.front());
  } else if (verb == "event" || verb == "edit") {
    inspector::TInspectorRow *row = panel->Rows().FindRow(words.at(2));
    if (!row)
      throw bravel::rtl::Exception("the inspector has no row " + words.at(2));
    if (verb == "event")
      emit panel->Grid().doubleClicked(panel->Model().IndexOf(row, 1));
    else
      panel->EditProperty(words.at(2));
  } else if (verb == "filter")
    panel->NameFilter().setText(QString::fromStdString(Rest(line, 2)));
  else if (verb == "shot" || verb == "eventshot") {
    fs::create_directories(fs::path(words.at(2)).parent_path());
    if (!panel->grab().save(QString::fromStdString(words.at(2)), "PNG"))
      throw bravel::rtl::Exception("cannot save " + words.at(2));
  } else
    throw bravel::rtl::Exception("unknown command: " + line);
  QApplication::processEvents();
  driver.InspectorError = driver.Messages.size() > before ? driver.Messages.back() : std::string();
}

// The relationship diagram's steps: real mouse events on its surface.
void UseDiagram(const std::string &command, const std::vector<std::string> &words) {
  using namespace bravel::dbdesign;
  gui::TQueryDesignerView *queryView = nullptr;
  TQueryDesignFrame *query = CurrentQueryFrame(&queryView);
  gui::TRelationshipForm *form = gui::RelationshipForm(false);
  if (!(query && queryView) && (!form || !form->IsOpen()))
    throw bravel::rtl::Exception("the relationship diagram is not open");
  gui::TSchemaDiagramView &view = query && queryView ? queryView->Diagram() : form->View();
  TSchemaDesigner &designer = view.Designer();
  QWidget *surface = view.viewport();
  QApplication::processEvents();
  auto rowOf = [&](const std::string &word, TSchemaTable *&box) {
    const size_t dot = word.find('.');
    box = designer.FindTable(word.substr(0, dot));
    if (!box)
      throw bravel::rtl::Exception("the diagram has no box " + word.substr(0, dot));
    TSchemaField *row = dot == std::string::npos ? nullptr : box->FindFieldRow(word.substr(dot + 1));
    if (dot != std::string::npos && (!row || box->RowIndex(row) < 0))
      throw bravel::rtl::Exception("the box has no row " + word);
    return row;
  };
  auto move = [&](QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(surface->mapToGlobal(at)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &event);
  };
  if (command == "diagramdrag") {
    TSchemaTable *from = nullptr, *to = nullptr;
    TSchemaField *source = rowOf(words.at(1), from), *target = rowOf(words.at(2), to);
    const QPoint start = view.ContentToClient(view.RowCentre(from, source));
    const QPoint end = view.ContentToClient(view.RowCentre(to, target));
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, start);
    move(start + QPoint(6, 0));
    move((start + end) / 2);
    move(end);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, end);
  } else if (command == "diagrammove") {
    TSchemaTable *box = nullptr;
    rowOf(words.at(1), box);
    const QPoint start = view.ContentToClient(QPoint(box->Bounds.Left + 30, box->Bounds.Top + 12));
    const QPoint end = start + QPoint(std::stoi(words.at(2)), std::stoi(words.at(3)));
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, start);
    move(end);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, end);
  } else if (command == "diagramrow") {
    TSchemaTable *box = nullptr;
    TSchemaField *row = rowOf(words.at(1), box);
    if (!row)
      throw bravel::rtl::Exception("no row named in " + words.at(1));
    const QPoint at = view.ContentToClient(view.RowCentre(box, row));
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, at);
  } else if (command == "diagramclick" || command == "diagramlink") {
    QPoint at;
    if (command == "diagramlink") {
      TSchemaTable *box = nullptr;
      TSchemaField *row = rowOf(words.at(1), box);
      TLinkPoints points{};
      bool found = false;
      for (TSchemaLink *link : designer.GetTableLinks(box))
        if ((link->PrimaryField == row || link->RelatedField == row) && link->GetLinkPoints(points))
          found = true;
      if (!found)
        throw bravel::rtl::Exception("no line leaves " + words.at(1));
      at = view.ContentToClient(QPoint((points[1].X + points[2].X) / 2, (points[1].Y + points[2].Y) / 2));
    } else
      at = view.ContentToClient(QPoint(std::stoi(words.at(1)), std::stoi(words.at(2))));
    const bool twice = words.size() > (command == "diagramlink" ? 2u : 3u) && words.back() == "double";
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    if (twice)
      QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, at);
  } else {
    fs::create_directories(fs::path(words.at(1)).parent_path());
    if (!view.grab().save(QString::fromStdString(words.at(1)), "PNG"))
      throw bravel::rtl::Exception("cannot save " + words.at(1));
  }
  QApplication::processEvents();
}

// The query grid's column strip (its header) and keys: "querygrid strip
// COL [shift]" clicks a column, "querygrid drag FROM TO" presses on FROM,
// moves to TO and releases there (a selection, or a drag of the selected
// block), "querygrid key KEY" presses a key on the grid.
void UseQueryGrid(const std::vector<std::string> &words, const std::string &line) {
  bravel::dbdesign::gui::TQueryDesignerView *view = nullptr;
  if (!CurrentQueryFrame(&view) || !view)
    throw bravel::rtl::Exception("no query designer is shown: " + line);
  QTableWidget *table = view->GridView().Table();
  QHeaderView *header = table->horizontalHeader();
  QWidget *strip = header->viewport();
  auto centre = [&](const std::string &word) {
    const int col = std::stoi(word);
    if (col < 0 || col >= table->columnCount())
      throw bravel::rtl::Exception("no such column: " + line);
    table->scrollTo(table->model()->index(0, col));
    QApplication::processEvents();
    return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, strip->height() / 2);
  };
  const std::string &verb = words.at(1);
  auto drag = [](QWidget *on, QPoint from, QPoint to) {
    QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint &at : {from + (to - from) / 2, to}) {
      QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(on->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(on, &event);
    }
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, to);
  };
  if (verb == "widen") {
    // The column's right edge in the header dragged by DX pixels.
    const int col = std::stoi(words.at(2)), dx = std::stoi(words.at(3));
    const QPoint edge(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, strip->height() / 2);
    drag(strip, edge, edge + QPoint(dx, 0));
    QApplication::processEvents();
    return;
  }
  if (verb == "splitter") {
    auto *splitter = view->findChild<QSplitter *>("QuerySplitter");
    QWidget *handle = splitter ? splitter->handle(1) : nullptr;
    if (!handle)
      throw bravel::rtl::Exception("the query designer has no splitter: " + line);
    const QPoint centre = handle->rect().center();
    drag(handle, centre, centre + QPoint(0, std::stoi(words.at(2))));
    QApplication::processEvents();
    return;
  }
  if (verb == "key") {
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(words.at(2)));
    if (sequence.isEmpty())
      throw bravel::rtl::Exception("unknown keys: " + line);
    table->setFocus();
    QTest::keyClick(table, sequence[0].key(), sequence[0].keyboardModifiers());
  } else if (verb == "strip") {
    const bool shift = words.size() > 3 && words[3] == "shift";
    QTest::mouseClick(strip, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, centre(words.at(2)));
  } else if (verb == "drag") {
    const QPoint from = centre(words.at(2)), to = centre(words.at(3));
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint &at : {(from + to) / 2, to}) {
      QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(strip->mapToGlobal(at)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(strip, &event);
    }
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, to);
  } else
    throw bravel::rtl::Exception("unknown command: " + line);
  QApplication::processEvents();
}

// A right click on a dialog's field where a user clicks it (a combo box's
// edit part, a multi-line edit's text area), the entry of the menu that
// shows chosen and the menu closed; the dialog stays up.
void RightClickDialogField(TDriver &driver, QDialog &dialog, const TDriver::TDialogAnswer &answer) {
  QWidget *field = dialog.findChild<QWidget *>(QString::fromStdString(answer.Popup));
  // The find dialogs' text combos by their field names, as for values.
  if (auto *find = dynamic_cast<bravel::editor::gui::TSrchDialog *>(&dialog); find && answer.Popup == "SearText")
    field = find->SearText;
  if (auto *replace = dynamic_cast<bravel::editor::gui::TReplDialog *>(&dialog); replace && answer.Popup == "ReplText")
    field = replace->ReplText;
  if (!field)
    throw bravel::rtl::Exception("the dialog has no field " + answer.Popup);
  QWidget *clicked = field;
  if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
    clicked = combo->lineEdit();
  else if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
    clicked = area->viewport();
  const QPoint at = clicked->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, clicked->mapToGlobal(at));
  QApplication::sendEvent(clicked, &event);
  QApplication::processEvents();
  QMenu *menu = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *shown = qobject_cast<QMenu *>(top); shown && shown->isVisible())
      menu = shown;
  std::vector<std::string> enabled;
  QAction *chosen = nullptr;
  if (menu)
    for (QAction *action : menu->actions()) {
      if (!action->isSeparator() && action->isEnabled())
        enabled.push_back(action->objectName().toStdString());
      if (action->objectName().toStdString() == answer.PopupEntry)
        chosen = action;
    }
  driver.DialogPopups.push_back(answer.Popup + ">" + (menu ? menu->objectName().toStdString() : "none") + ":" +
                                Join(enabled, ","));
  if (menu && !answer.Shot.empty()) {
    fs::create_directories(fs::path(answer.Shot).parent_path());
    if (!menu->grab().save(QString::fromStdString(answer.Shot), "PNG"))
      throw bravel::rtl::Exception("cannot save " + answer.Shot);
  }
  if (answer.PopupEntry != "-") {
    if (!chosen || !chosen->isEnabled())
      throw bravel::rtl::Exception("the menu of " + answer.Popup + " has no enabled entry " + answer.PopupEntry);
    chosen->trigger();
  }
  if (menu)
    menu->hide();
  QApplication::processEvents();
}

void AnswerDialog(TDriver &driver) {
  // A clicked button may run an event loop of its own (an outside program
  // awaited): the next answer waits until the click is done.
  static bool answering = false;
  if (answering)
    return;
  auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
  if (!dialog || driver.DialogAnswers.empty())
    return;
  // A dialog that says it is busy (a wizard's page waiting for its server
  // work) gets its answer once it is done.
  if (dialog->property("busy").toBool())
    return;
  if (std::find(driver.PressesRunning.begin(), driver.PressesRunning.end(), dialog) != driver.PressesRunning.end())
    return;
  answering = true;
  bravel::rtl::TScopeExit done([] { answering = false; });
  if (driver.PressedDialog) {
    if (dialog == driver.PressedDialog && !driver.PressOpened)
      return;
    if (dialog != driver.PressedDialog)
      driver.PressOpened = true;
    else
      driver.PressedDialog = nullptr;
  }
  const TDriver::TDialogAnswer answer = driver.DialogAnswers.front();
  driver.DialogAnswers.pop_front();
  if (driver.DialogAnswers.empty())
    driver.DialogAnswer->stop();
  driver.LastDialog = dialog->windowTitle().toStdString();
  if (auto *exception = dynamic_cast<shell::TExceptionDialogMail *>(dialog))
    driver.LastException = exception->MessageText() + "\n" + exception->Details();
  {
    std::vector<std::string> labels, rows;
    for (QLabel *label : dialog->findChildren<QLabel *>())
      if (!label->text().isEmpty())
        labels.push_back(label->text().toStdString());
    for (QTreeWidget *tree : dialog->findChildren<QTreeWidget *>())
      for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        std::vector<std::string> cells;
        for (int c = 0; c < row->columnCount(); ++c)
          cells.push_back(row->text(c).toStdString());
        rows.push_back(Join(cells, "/"));
      }
    driver.LastDialogText = Join(labels, "|");
    driver.LastDialogRows = Join(rows, "|");
    // A design grid's rows that hold text, its cells "/" between.
    std::vector<std::string> gridRows;
    for (QTableWidget *table : dialog->findChildren<QTableWidget *>(QStringLiteral("DesignGrid")))
      for (int r = 0; r < table->rowCount(); ++r) {
        std::vector<std::string> cells;
        bool any = false;
        for (int c = 0; c < table->columnCount(); ++c) {
          QTableWidgetItem *item = table->item(r, c);
          cells.push_back(item ? item->text().toStdString() : std::string());
          any = any || !cells.back().empty();
        }
        if (any)
          gridRows.push_back(Join(cells, "/"));
      }
    driver.LastDialogGrid = Join(gridRows, "|");
    std::vector<std::string> memos;
    for (QPlainTextEdit *memo : dialog->findChildren<QPlainTextEdit *>())
      if (memo->isVisible())
        memos.push_back(memo->objectName().toStdString() + ":" + memo->toPlainText().toStdString());
    if (!memos.empty())
      driver.LastDialogMemos = Join(memos, "|");
  }
  for (const auto &[name, value] : answer.Values) {
    // The find dialogs' text combos by their field names (their object
    // names are their history names).
    QWidget *field = dialog->findChild<QWidget *>(QString::fromStdString(name));
    if (auto *find = dynamic_cast<bravel::editor::gui::TSrchDialog *>(dialog); find && name == "SearText")
      field = find->SearText;
    if (auto *replace = dynamic_cast<bravel::editor::gui::TReplDialog *>(dialog); replace && name == "ReplText")
      field = replace->ReplText;
    if (auto *colors = dynamic_cast<bravel::themes::gui::TGalleryColorComboBox *>(field);
        colors && value.rfind("list:", 0) == 0) {
      // "list:TAB:ENTRY": the colour list dropped down, its tab TAB shown
      // and ENTRY clicked (dialog.colortabs: the list's tabs).
      const size_t colon = value.find(':', 5);
      if (colon == std::string::npos)
        throw bravel::rtl::Exception("a colour list answer is list:TAB:ENTRY: " + value);
      colors->DropDown();
      QApplication::processEvents();
      bravel::themes::gui::TColorComboBox *list = colors->ColorList();
      if (!list || !list->Tabs())
        throw bravel::rtl::Exception(name + " drops down no colour list");
      std::vector<std::string> tabs;
      int tab = -1;
      for (int i = 0; i < list->Tabs()->count(); ++i) {
        tabs.push_back(list->Tabs()->tabText(i).toStdString());
        if (tabs.back() == value.substr(5, colon - 5))
          tab = i;
      }
      driver.Facts["dialog.colortabs"] = Join(tabs, ",");
      if (tab < 0)
        throw bravel::rtl::Exception("the colour list has no tab " + value.substr(5, colon - 5));
      list->Tabs()->setCurrentIndex(tab);
      const QList<QListWidgetItem *> found =
          list->List()->findItems(QString::fromStdString(value.substr(colon + 1)), Qt::MatchExactly);
      if (found.isEmpty())
        throw bravel::rtl::Exception("the colour list has no entry " + value.substr(colon + 1));
      list->List()->setCurrentItem(found.front());
      emit list->List()->itemClicked(found.front());
    } else if (auto *gallery = dynamic_cast<bravel::themes::gui::TGalleryComboBox *>(field);
               gallery && !colors && value.rfind("gallery:", 0) == 0) {
      // "gallery:KEY": the combo's gallery dropped down, the mouse resting
      // on the entry KEY until the preview shows, then the entry clicked
      // (dialog.gallery: the gallery's entries).
      bravel::themes::gui::TRibbonGalleryController *controller = gallery->GalleryController();
      gallery->DropDown();
      QApplication::processEvents();
      QMenu *menu = gallery->GalleryMenu();
      if (!controller || !menu || !menu->isVisible())
        throw bravel::rtl::Exception(name + " drops down no gallery");
      std::vector<std::string> entries;
      for (QAction *entry : menu->actions())
        if (!entry->objectName().isEmpty())
          entries.push_back(entry->objectName().toStdString());
      driver.Facts["dialog.gallery"] = Join(entries, ",");
      QAction *entry = menu->findChild<QAction *>(QString::fromStdString(value.substr(8)));
      if (!entry || !entry->isEnabled())
        throw bravel::rtl::Exception("the gallery of " + name + " has no enabled entry " + value.substr(8));
      entry->hover();
      controller->HoverTimer().Fire();
      entry->trigger();
      QApplication::processEvents();
    } else if (colors) {
      // A colour combo: typed, then Enter.
      colors->Edit()->setText(QString::fromStdString(value));
      colors->Edit()->setModified(true);
      QTest::keyClick(colors->Edit(), Qt::Key_Return);
    } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
      if (combo->isEditable())
        combo->setEditText(QString::fromStdString(value));
      else if (const int at = combo->findText(QString::fromStdString(value)); at >= 0)
        combo->setCurrentIndex(at);
      // A script's words hold no blanks: "C#" picks "Bravel C#".
      else if (const int tail = combo->findText(QString::fromStdString(value), Qt::MatchEndsWith); tail >= 0)
        combo->setCurrentIndex(tail);
      else
        throw bravel::rtl::Exception("the list " + name + " has no entry " + value);
    } else if (auto *edit = qobject_cast<QLineEdit *>(field))
      edit->setText(QString::fromStdString(value));
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
      // "|" breaks the lines of a multi-line text.
      memo->setPlainText(QString::fromStdString(value).replace('|', '\n'));
    else if (auto *number = qobject_cast<QDoubleSpinBox *>(field))
      number->setValue(std::stod(value));
    else if (auto *bar = qobject_cast<QAbstractSlider *>(field))
      bar->setValue(std::stoi(value));
    else if (auto *whole = qobject_cast<QSpinBox *>(field))
      whole->setValue(std::stoi(value));
    else if (auto *label = qobject_cast<QLabel *>(field))
      label->setText(QString::fromStdString(value));
    else if (QTableWidget *design = field ? field->findChild<QTableWidget *>("DesignGrid") : nullptr) {
      // "ROW,COL,TEXT" of a design grid (row 1 is its first data row):
      // the cell clicked, the text typed or picked, Enter.
      const size_t first = value.find(','), second = first == std::string::npos ? first : value.find(',', first + 1);
      if (second == std::string::npos)
        throw bravel::rtl::Exception("a grid's value is ROW,COL,TEXT: " + value);
      TypeIntoDesignGrid(*field, std::stoi(value.substr(first + 1, second - first - 1)),
                         std::stoi(value.substr(0, first)), value.substr(second + 1), name);
      (void)design;
    } else if (auto *grid = qobject_cast<QTableWidget *>(field)) {
      // "ROW,COL,TEXT": one cell of a grid (from 0).
      const size_t first = value.find(','), second = first == std::string::npos ? first : value.find(',', first + 1);
      if (second == std::string::npos)
        throw bravel::rtl::Exception("a grid's value is ROW,COL,TEXT: " + value);
      const int row = std::stoi(value.substr(0, first)), column = std::stoi(value.substr(first + 1, second - first - 1));
      grid->setItem(row, column, new QTableWidgetItem(QString::fromStdString(value.substr(second + 1))));
    } else if (auto *list = qobject_cast<QListWidget *>(field)) {
      // "ENTRY:1" / "ENTRY:0" ticks or unticks a list of check boxes.
      const bool tick = value.size() > 2 && value[value.size() - 2] == ':' &&
                        (value.back() == '0' || value.back() == '1') &&
                        list->findItems(QString::fromStdString(value), Qt::MatchExactly).isEmpty();
      const std::string entry = tick ? value.substr(0, value.size() - 2) : value;
      const QList<QListWidgetItem *> found = list->findItems(QString::fromStdString(entry), Qt::MatchExactly);
      if (found.isEmpty())
        throw bravel::rtl::Exception("the list " + name + " has no entry " + entry);
      // A list on a page of its own: its page is shown first, as a user's
      // click on its tab would.
      for (QWidget *at = list; at && at != dialog; at = at->parentWidget())
        if (auto *pages = qobject_cast<QTabWidget *>(at->parentWidget() ? at->parentWidget()->parentWidget() : nullptr);
            pages && pages->indexOf(at) >= 0)
          pages->setCurrentWidget(at);
      list->setCurrentItem(found.front());
      if (tick && (found.front()->flags() & Qt::ItemIsUserCheckable))
        found.front()->setCheckState(value.back() == '1' ? Qt::Checked : Qt::Unchecked);
    } else if (auto *tree = qobject_cast<QTreeWidget *>(field)) {
      const QList<QTreeWidgetItem *> found =
          tree->findItems(QString::fromStdString(value), Qt::MatchExactly | Qt::MatchRecursive);
      if (found.isEmpty())
        throw bravel::rtl::Exception("the tree " + name + " has no node " + value);
      tree->setCurrentItem(found.front());
    } else if (auto *box = qobject_cast<QAbstractButton *>(field); box && box->isCheckable())
      box->setChecked(value == "1");
    else if (auto *tabs = qobject_cast<QTabWidget *>(field)) {
      // A page by its tab's text.
      int at = -1;
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).trimmed() == QString::fromStdString(value))
          at = i;
      if (at < 0)
        throw bravel::rtl::Exception("the pages " + name + " have no tab " + value);
      tabs->setCurrentIndex(at);
    } else
      throw bravel::rtl::Exception("the dialog has no field " + name);
  }
  if (!answer.Popup.empty()) {
    RightClickDialogField(driver, *dialog, answer);
    return;
  }
  if (!answer.Shot.empty()) {
    fs::create_directories(fs::path(answer.Shot).parent_path());
    if (!dialog->grab().save(QString::fromStdString(answer.Shot), "PNG"))
      throw bravel::rtl::Exception("cannot save " + answer.Shot);
  }
  if (!answer.Key.empty()) {
    // A key pressed in the dialog's focused control; the dialog stays up.
    const QKeyCombination combination = QKeySequence(QString::fromStdString(answer.Key))[0];
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    return;
  }
  if (!answer.Click.empty()) {
    auto *button = dialog->findChild<QAbstractButton *>(QString::fromStdString(answer.Click));
    if (!button)
      throw bravel::rtl::Exception("the dialog has no button " + answer.Click);
    button->click();
    if (dialog->isVisible())
      if (auto *title = dialog->findChild<QLabel *>(QStringLiteral("FrameTitleLabel")))
        driver.DialogPages.push_back(title->text().toStdString());
    return;
  }
  if (!answer.Press.empty()) {
    auto *button = dialog->findChild<QAbstractButton *>(QString::fromStdString(answer.Press));
    if (!button)
      throw bravel::rtl::Exception("the dialog has no button " + answer.Press);
    // The click opens a dialog of its own: it runs once this answer is done.
    driver.PressedDialog = dialog;
    driver.PressOpened = false;
    QTimer::singleShot(0, button, [&driver, dialog, button] {
      driver.PressesRunning.push_back(dialog);
      button->click();
      driver.PressesRunning.erase(std::find(driver.PressesRunning.begin(), driver.PressesRunning.end(), dialog));
    });
    if (!driver.DialogAnswer->isActive())
      driver.DialogAnswer->start();
    return;
  }
  if (answer.Button == "cancel")
    dialog->reject();
  else if (answer.Button == "all") {
    if (auto *replace = dynamic_cast<bravel::editor::gui::TReplDialog *>(dialog))
      replace->ReplaceAllClicked();
  } else if (QPushButton *ok = OKButtonOf(*dialog))
    ok->click();
  else
    dialog->accept();
  // A refused OK leaves the dialog open: it goes as cancelled.
  if (dialog->isVisible())
    dialog->reject();
}

// Arms the answer of the next modal dialog that has none.
void AnswerNextDialog(TDriver &driver, const std::vector<std::string> &words) {
  TDriver::TDialogAnswer answer;
  size_t last = words.size();
  if (last >= 3 && words[last - 2] == "press") {
    answer.Press = words[last - 1];
    last -= 2;
  } else if (last >= 3 && words[last - 2] == "click") {
    answer.Click = words[last - 1];
    last -= 2;
  } else if (last >= 4 && words[last - 3] == "popup") {
    answer.Popup = words[last - 2];
    answer.PopupEntry = words[last - 1];
    last -= 3;
  } else if (last >= 3 && words[last - 2] == "key") {
    answer.Key = words[last - 1];
    last -= 2;
  } else if (last >= 2) {
    answer.Button = words[--last];
  } else {
    answer.Button = "ok";
  }
  for (size_t i = 1; i < last; ++i) {
    if (words[i] == "shot" && i + 1 < last) {
      answer.Shot = words[++i];
      continue;
    }
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos)
      throw bravel::rtl::Exception("dialog values are NAME=VALUE: " + words[i]);
    answer.Values.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
  }
  driver.DialogAnswers.push_back(std::move(answer));
  if (!driver.DialogAnswer) {
    driver.DialogAnswer = std::make_unique<QTimer>();
    driver.DialogAnswer->setInterval(0);
    QObject::connect(driver.DialogAnswer.get(), &QTimer::timeout, [&driver] { AnswerDialog(driver); });
  }
  driver.DialogAnswer->start();
}

void Shutdown(TDriver &driver) {
  if (!driver.Startup)
    return;
  if (shell::TMainForm *form = driver.Startup->MainForm())
    form->close();
  driver.Items.clear();
  driver.Startup.reset();
}

// The keys whose change a walk reports as a command's effect.
bool IsEffectKey(const std::string &key) {
  // The error lines follow the background compiler, whose runs come and go.
  if (key == "editor.errorlines")
    return false;
  // The surface's place in its view and the view's bars follow the view's
  // size (a panel shown beside it), not a command.
  if (key == "designer.pos" || key == "designer.hbar" || key == "designer.vbar" || key == "designer.corner")
    return false;
  static const char *const exact[] = {"tabs", "document.current", "document.form", "document.frame",
                                      "document.modified", "statusbar.visible", "project.items", "project.open",
                                      "projectview.buttons", "projectview.selected", "projectview.size",
                                      "projectview.ghosted", "projectview.package", "projectview.editing",
                                      "projectview.mode", "clipboard", "ribbon.active", "ribbon.context",
                                      "commandModule", "search.caption", "colorscheme"};
  for (const char *name : exact)
    if (key == name)
      return true;
  const auto starts = [&](const char *head) { return key.rfind(head, 0) == 0; };
  const auto ends = [&](const char *tail) {
    const std::string t = tail;
    return key.size() > t.size() && key.compare(key.size() - t.size(), t.size(), t) == 0;
  };
  return (starts("panel.") && (ends(".shown") || ends(".active"))) || starts("site.") || key == "layout.saving" || (starts("action.") && ends(".checked")) ||
         starts("designer.") || starts("editor.") || starts("combo.") || starts("data.") || starts("sql.") ||
         starts("diagram.");
}

// Presses every enabled command of the current command module once, each as
// the ribbon does, and checks it against the table of expected effects
// (lines "MODULE ACTION TEXT": the effect holds TEXT; "MODULE ACTION none
// REASON": no change the window shows; "MODULE ACTION skip REASON": not
// pressed; MODULE "*" for every module without a line of its own). A modal
// dialog a command opens is cancelled and noted ("dialog:TITLE"), a popup
// menu closed ("popup"), a message noted ("message:TEXT"), and so is every
// changed key of the window's state ("KEY=VALUE"). After each command the
// walked document shows its walked view again. Then the ribbon items
// without an action on every tab of the context, "item:NAME" in the table:
// a button is clicked, a gallery or sub-menu opened (its effect holds
// "entries:" and its entries' names). A command missing from the
// table, one whose effect does not match, one that answers that it is not
// there yet and one that leaves the main window disabled are failures. Keys
// walk.MODULE.pressed (the pressed commands, "," between),
// walk.MODULE.skipped, walk.MODULE.offnow (those an earlier command left
// disabled) and walk.effect.MODULE.ACTION.
void WalkCommands(TDriver &driver, shell::TMainForm &live, const std::string &tableFile) {
  std::map<std::string, std::string> expected;
  {
    std::ifstream table(tableFile);
    if (!table)
      throw bravel::rtl::Exception("cannot read " + tableFile);
    std::string line;
    while (std::getline(table, line)) {
      const std::vector<std::string> words = Words(line);
      if (words.size() < 3 || words[0][0] == '#')
        continue;
      expected[words[0] + " " + words[1]] = Rest(line, 2);
    }
  }
  shell::TRibbonActions &actions = shell::RibbonActions();
  const std::string module = actions.CommandModule();
  shell::TActionModule *handlers = actions.FindModule(module);
  if (!handlers)
    throw bravel::rtl::Exception("no command module " + module);
  live.UpdateActions(true);
  QApplication::processEvents();
  std::vector<std::string> names;
  for (const auto &action : actions.Actions())
    if (action->Visible && action->Enabled && handlers->HasHandler(action->Name()))
      names.push_back(action->Name());
  std::vector<std::string> pressed, skipped, offNow;
  // Closes what a command opens while it runs: the dialogs and menus.
  std::vector<std::string> opened;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&opened] {
    if (QWidget *popup = QApplication::activePopupWidget()) {
      opened.push_back("popup");
      popup->close();
    }
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      opened.push_back("dialog:" + dialog->windowTitle().toStdString());
      dialog->reject();
    }
  });
  shell::TDocumentTabs &tabs = *live.DocumentTabs();
  const auto shownFrame = [&tabs]() -> std::string {
    auto *form = dynamic_cast<shell::TItemEditorForm *>(tabs.Panel()->CurrentForm());
    project::TItemEditorFrame *frame = form && form->Item().Editor ? form->Item().Editor->VisibleFrame() : nullptr;
    return frame ? frame->Name : std::string();
  };
  shell::TDocumentForm *const walked = tabs.Panel()->CurrentForm();
  const std::string walkedFrame = shownFrame();
  // The expected effect of a command (its own line, else the "*" line).
  const auto expectation = [&](const std::string &name) -> const std::string * {
    auto entry = expected.find(module + " " + name);
    if (entry == expected.end())
      entry = expected.find("* " + name);
    if (entry == expected.end()) {
      ++driver.Failures;
      std::cerr << "FAILED: walk: no expected effect for " << module << " " << name << "\n";
      return nullptr;
    }
    return &entry->second;
  };
  // Presses one command (name as the table writes it) and checks its
  // effect; extra are effects the press itself reports.
  const auto press = [&](const std::string &name, const std::string &expect, const std::function<void()> &run,
                         const std::function<std::vector<std::string>()> &extra) {
    const TState before = Snapshot(driver);
    driver.Messages.clear();
    opened.clear();
    closer.start();
    run();
    for (int turn = 0; turn < 5; ++turn)
      QApplication::processEvents();
    closer.stop();
    live.UpdateActions(true);
    const TState after = Snapshot(driver);
    // The next command works on the walked document again.
    if (tabs.Panel()->CurrentForm() != walked && walked && tabs.IndexOfForm(walked) >= 0) {
      tabs.SelectForm(walked);
      QApplication::processEvents();
    }
    if (tabs.Panel()->CurrentForm() == walked && !walkedFrame.empty() && shownFrame() != walkedFrame) {
      shell::ShowItemFrame(walkedFrame);
      QApplication::processEvents();
    }
    actions.SetCommandModule(module);
    std::vector<std::string> effects = opened;
    if (extra)
      for (std::string &more : extra())
        effects.push_back(std::move(more));
    for (const std::string &message : driver.Messages)
      effects.push_back("message:" + message.substr(0, message.find('\n')));
    for (const auto &[key, value] : after) {
      if (!IsEffectKey(key))
        continue;
      const auto old = before.find(key);
      if (old == before.end() || old->second != value)
        effects.push_back(key + "=" + value.substr(0, 80));
    }
    const std::string effect = Join(effects, "; ");
    pressed.push_back(name);
    driver.Executed.push_back(name);
    driver.Facts["walk.effect." + module + "." + name] = effect;
    const bool notThere = effect.find("not available") != std::string::npos ||
                          effect.find(shell::messages::ComesWith) != std::string::npos;
    // "none REASON": the command changes nothing the window shows (the
    // reason says where its effect is checked).
    const bool matches = expect.rfind("none", 0) == 0 ? effect.empty() : effect.find(expect) != std::string::npos;
    if (!matches || notThere || !live.isEnabled()) {
      ++driver.Failures;
      std::cerr << "FAILED: walk " << module << " " << name << ": expected \"" << expect << "\"\n  effect: " << effect
                << (live.isEnabled() ? "" : "\n  the main window is disabled") << "\n";
      live.setEnabled(true);
    }
  };
  for (const std::string &name : names) {
    const std::string *expect = expectation(name);
    if (!expect)
      continue;
    if (expect->rfind("skip", 0) == 0) {
      skipped.push_back(name);
      continue;
    }
    live.UpdateActions(true);
    // An earlier command may have taken what this one works on.
    if (!actions.FindAction(name)->Enabled) {
      offNow.push_back(name);
      continue;
    }
    press(name, *expect, [&live, &name] { live.RunActionByName(name); }, {});
  }
  // Then the ribbon's items without an action (buttons, galleries), tab by
  // tab of the context: "item:NAME" in the table. A gallery is opened: its
  // effect lists its entries ("entries:A,B").
  shell::TRibbonBar *ribbon = live.Ribbon();
  const std::string activeTab = ribbon ? ribbon->ActiveTabCaption() : std::string();
  std::set<std::string> seen;
  for (const std::string &tab : ribbon ? ribbon->TabCaptions() : std::vector<std::string>()) {
    shell::RibbonManager().ActivateTab(tab);
    live.UpdateActions(true);
    QApplication::processEvents();
    // The tab's items: buttons, galleries and sub-menus; a group drawn
    // collapsed is gone through as the entries of its drop-down.
    struct TPressable {
      std::string Name;
      QPointer<QToolButton> Button;
      QPointer<QAction> Entry;
      QPointer<QMenu> Menu;
    };
    std::vector<TPressable> items;
    const auto fresh = [&](const std::string &name) {
      return !name.empty() && !actions.FindAction(name) && seen.insert(name).second;
    };
    for (QToolButton *button : ribbon->findChildren<QToolButton *>()) {
      const std::string name = button->objectName().toStdString();
      if (!button->isEnabled() || !button->isVisibleTo(ribbon) || button == ribbon->ApplicationButton2() ||
          button == ribbon->ApplicationMenuButton())
        continue;
      const bool collapsed = button->menu() && name.size() > 9 && name.compare(name.size() - 9, 9, "Collapsed") == 0;
      if (!collapsed) {
        if (fresh(name))
          items.push_back({name, button, nullptr, button->menu()});
        continue;
      }
      for (QAction *entry : button->menu()->actions()) {
        if (!entry->isEnabled() || entry->isSeparator())
          continue;
        if (QMenu *sub = entry->menu()) {
          std::string subName = sub->objectName().toStdString();
          if (subName.size() > 5 && subName.compare(subName.size() - 5, 5, "Popup") == 0)
            subName.resize(subName.size() - 5);
          if (fresh(subName))
            items.push_back({subName, nullptr, nullptr, sub});
        } else if (const std::string entryName = entry->objectName().toStdString(); fresh(entryName))
          items.push_back({entryName, nullptr, entry, nullptr});
      }
    }
    for (const TPressable &item : items) {
      // Blanks of a caption are written "_" in the table.
      std::string name = "item:" + item.Name;
      std::replace(name.begin(), name.end(), ' ', '_');
      const std::string *expect = expectation(name);
      if (!expect)
        continue;
      if (expect->rfind("skip", 0) == 0) {
        skipped.push_back(name);
        continue;
      }
      if (QPointer<QMenu> menu = item.Menu) {
        press(name, *expect, [menu] {
          if (menu)
            emit menu->aboutToShow();
        }, [menu] {
          std::vector<std::string> entries;
          if (menu) {
            for (QAction *entry : menu->actions())
              if (!entry->objectName().isEmpty())
                entries.push_back(entry->objectName().toStdString());
              else if (!entry->isSeparator())
                entries.push_back(entry->text().toStdString());
            emit menu->aboutToHide();
          }
          return std::vector<std::string>{"entries:" + Join(entries, ",")};
        });
        continue;
      }
      press(name, *expect, [item] {
        if (item.Button)
          item.Button->click();
        else if (item.Entry)
          item.Entry->trigger();
      }, {});
    }
  }
  if (ribbon && !activeTab.empty())
    shell::RibbonManager().ActivateTab(activeTab);
  driver.Facts["walk." + module + ".pressed"] = Join(pressed, ",");
  driver.Facts["walk." + module + ".skipped"] = Join(skipped, ",");
  driver.Facts["walk." + module + ".offnow"] = Join(offNow, ",");
}

// Activates the top-level window and runs the event loop until the
// platform has given it the focus (gives up after 30 s), as a click does
// under a window manager. Xvfb has none: without this, the focus a closing
// popup's grab hands back reaches none of the application's windows, and Qt
// deactivates the application a moment later, closing a popup that a click
// opened meanwhile. The window itself must have the focus, not a popup of
// it: while a popup just closed still holds it, Qt counts its parent active.
void WaitUntilActive(QWidget &window) {
  const auto focused = [&window] {
    return window.windowHandle() && QGuiApplication::focusWindow() == window.windowHandle();
  };
  if (focused())
    return;
  window.activateWindow();
  QTimer wake;
  wake.start(20);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!focused()) {
    if (std::chrono::steady_clock::now() > until)
      throw bravel::rtl::Exception("the window did not become active");
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

int RunScript(TDriver &driver, const std::string &scriptFile, int &argc, char **argv) {
  std::ifstream in(scriptFile);
  if (!in) {
    std::cerr << "cannot read " << scriptFile << "\n";
    return -1;
  }
  const std::string dir = fs::absolute(scriptFile).parent_path().string();
  GScriptDir = dir;
  setenv("BRAVEL_CONFIG_FILE", foundation::ConfigFileName().c_str(), 1);
  auto expand = [&](std::string line) {
    for (size_t at; (at = line.find("${")) != std::string::npos;) {
      const size_t end = line.find('}', at);
      if (end == std::string::npos)
        break;
      const std::string name = line.substr(at + 2, end - at - 2);
      const char *value = std::getenv(name.c_str());
      line.replace(at, end - at + 1, name == "DIR" ? dir : value ? value : "");
    }
    return line;
  };
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(expand(line));

  // Set-up lines first, before the environment starts.
  for (const std::string &line : lines) {
    const std::vector<std::string> words = Words(line);
    if (words.size() >= 2 && words[0] == "setup")
      Setup(driver, words, line);
  }

  InstallDialogScript(driver);
  // The program's name and the scripted arguments; the application keeps
  // referring to them while it lives.
  driver.ProgramArgs.assign(argv, argv + argc);
  for (std::string &argument : driver.Arguments)
    driver.ProgramArgs.push_back(argument.data());
  driver.ProgramArgc = int(driver.ProgramArgs.size());
  driver.ProgramArgs.push_back(nullptr);
  driver.Startup = std::make_unique<bravel::app::TStartup>(driver.ProgramArgc, driver.ProgramArgs.data());
  shell::RibbonActions().SetExecuteObserver(
      [&driver](const std::string &module, const std::string &action) { driver.Executed.push_back(module + ":" + action); });
  shell::RobotEventManager().SetObserver([&driver](const shell::TRobot &robot, const shell::TRobotEvent &event) {
    driver.Robots.push_back(std::string(robot.Name()) + ":" + std::to_string(event.Kind));
  });
  if (!driver.SplashShot.empty()) {
    shell::TSplashScreen *splash = shell::SplashScreen();
    if (!splash)
      throw bravel::rtl::Exception("no splash is shown");
    fs::create_directories(fs::path(driver.SplashShot).parent_path());
    if (!splash->Bitmap().save(QString::fromStdString(driver.SplashShot), "PNG"))
      throw bravel::rtl::Exception("cannot save " + driver.SplashShot);
  }
  QWindow keyboard;
  if (driver.HeldModifiers)
    QTest::keyPress(&keyboard, Qt::Key_Shift, driver.HeldModifiers);
  shell::TMainForm &form = driver.Startup->CreateMainForm();
  if (driver.HeldModifiers)
    QTest::keyRelease(&keyboard, Qt::Key_Shift, Qt::NoModifier);
  // The deferred start-up message and the first idle turns.
  while (shell::IsStarting())
    foundation::MainDispatcher().ProcessEvents();
  QApplication::processEvents();

  for (const std::string &line : lines) {
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#' || words[0] == "setup")
      continue;
    const std::string &command = words[0];
    shell::TMainForm *live = driver.Startup ? driver.Startup->MainForm() : nullptr;
    if (command == "expect") {
      if (!Expect(driver, line))
        throw bravel::rtl::Exception("bad expectation: " + line);
      continue;
    }
    if (command == "exit") {
      Shutdown(driver);
      continue;
    }
    if (command == "checkfile" || command == "samefile" || command == "filecontains" || command == "filelacks") {
      auto read = [](const std::string &name, bool &ok) {
        std::ifstream file(name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ok = bool(file);
        return text.str();
      };
      bool ok = true, otherOk = true;
      const std::string text = read(words.at(1), ok);
      const std::string expected = command == "samefile" ? read(words.at(2), otherOk) : Rest(line, 2);
      const bool matches = command == "filecontains" ? text.find(expected) != std::string::npos
                           : command == "filelacks"  ? text.find(expected) == std::string::npos
                                                     : text == expected;
      if (!ok || !otherOk || !matches) {
        ++driver.Failures;
        std::cerr << "FAILED: " << line << "\n  actual: " << JsonString(text) << "\n";
      }
      continue;
    }
    if (command == "samepicture") {
      const char *update = std::getenv("BRAVEL_UPDATE_GOLDENS");
      if (update && std::string(update) == "1") {
        fs::copy_file(words.at(1), words.at(2), fs::copy_options::overwrite_existing);
        continue;
      }
      // Regions whose text varies from run to run, "X,Y,W,H" each.
      std::vector<QRect> masks;
      for (size_t at = 4; at < words.size(); ++at) {
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(words[at].c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) != 4)
          throw bravel::rtl::Exception("samepicture: a mask is X,Y,W,H: " + words[at]);
        masks.emplace_back(x, y, w, h);
      }
      const int differing = DifferingPixels(words.at(1), words.at(2), masks);
      if (differing < 0 || differing > std::stoi(words.at(3))) {
        ++driver.Failures;
        std::cerr << "FAILED: " << line << "\n  differing pixels: " << differing << "\n";
      }
      continue;
    }
    if (!live)
      throw bravel::rtl::Exception("the environment has ended: " + line);
    if (command == "module")
      shell::RibbonActions().SetCommandModule(words.at(1));
    else if (command == "crash" && words.at(1) == "segv") {
      // A fault as a program bug makes one.
      volatile int *nowhere = nullptr;
      *nowhere = 1;
    } else if (command == "crashreports")
      shell::OfferCrashReports(live, [live](const std::string &note) { live->WriteOutput(note); });
    else if (command == "ribbon" && words.at(1) == "context")
      shell::RibbonManager().SelectContext(words.at(2), words.size() > 3 ? words[3] : "Home");
    else if (command == "ribbon" && words.at(1) == "tab") {
      if (!shell::RibbonManager().ActivateTab(Rest(line, 2)))
        throw bravel::rtl::Exception("no ribbon tab " + Rest(line, 2));
    } else if (command == "ribbon" && words.at(1) == "item") {
      live->UpdateActions(true); // the state the pointer over it would see
      bool enabled = false;
      std::string tip;
      if (!live->Ribbon()->ItemState(Rest(line, 2), enabled, tip))
        throw bravel::rtl::Exception("no ribbon item " + Rest(line, 2));
      driver.Facts["ribbon.item.enabled"] = enabled ? "1" : "0";
      driver.Facts["ribbon.item.down"] = live->Ribbon()->ItemDown(Rest(line, 2)) ? "1" : "0";
      driver.Facts["ribbon.item.tip"] = tip;
    } else if (command == "ribbon" && words.at(1) == "states") {
      std::vector<std::string> states;
      for (const std::string &name : shell::FormDesignerItemNames()) {
        bool enabled = false, down = false;
        shell::FormDesignerItemState(name, enabled, down);
        states.push_back(name + ":" + (enabled ? "1" : "0") + "/" + (down ? "1" : "0"));
      }
      driver.Facts["ribbon.states"] = Join(states, ",");
    } else if (command == "ribbon" && words.at(1) == "click") {
      // As the pointer's way to the button would: the idle pass that
      // shows the commands' states may have been skipped since the last
      // change (the window updates them at most every 100 ms).
      live->UpdateActions(true);
      if (!live->Ribbon()->ClickItem(Rest(line, 2)))
        throw bravel::rtl::Exception("no enabled ribbon item " + Rest(line, 2));
    } else if (command == "ribbon" && words.at(1) == "combo") {
      // ribbon combo NAME [TEXT]: the text the ribbon's combo NAME shows
      // (combo.NAME), then, with TEXT, that text typed and Enter pressed.
      // The shown one: the ribbon keeps the combos of forms not shown now.
      live->Ribbon()->UpdateActions();
      QComboBox *combo = nullptr;
      for (QComboBox *candidate : live->Ribbon()->findChildren<QComboBox *>(QString::fromStdString(words.at(2))))
        if (!combo || (candidate->isVisible() && !combo->isVisible()))
          combo = candidate;
      // A gallery combo box: its list is the gallery's entries (their
      // captions), dropped down and closed again.
      if (auto *box = combo ? nullptr : RibbonGalleryBox(*live, words.at(2))) {
        driver.Facts["combo." + words[2]] = box->isEnabled() ? box->Edit()->text().toStdString() : "(disabled)";
        std::vector<std::string> entries;
        if (box->isEnabled()) {
          box->DropDown();
          QApplication::processEvents();
          if (QMenu *menu = box->GalleryMenu())
            for (QAction *entry : menu->findChildren<QAction *>())
              if (!entry->objectName().isEmpty())
                entries.push_back(entry->text().toStdString());
          box->CloseUp();
          QApplication::processEvents();
        }
        driver.Facts["combo." + words[2] + ".items"] = Join(entries, ",");
        if (words.size() > 3) {
          if (!box->isEnabled())
            throw bravel::rtl::Exception("ribbon combo " + words[2] + " is disabled");
          box->Edit()->setFocus();
          box->Edit()->setText(QString::fromStdString(Rest(line, 3)));
          box->Edit()->setModified(true);
          QTest::keyClick(box->Edit(), Qt::Key_Return);
          QApplication::processEvents();
        }
      } else {
        if (!combo)
          throw bravel::rtl::Exception("no ribbon combo " + words[2]);
        driver.Facts["combo." + words[2]] = combo->isEnabled() ? combo->currentText().toStdString() : "(disabled)";
        std::vector<std::string> entries;
        for (int i = 0; i < combo->count(); ++i)
          entries.push_back(combo->itemText(i).toStdString());
        driver.Facts["combo." + words[2] + ".items"] = Join(entries, ",");
        if (words.size() > 3) {
          if (!combo->isEnabled())
            throw bravel::rtl::Exception("ribbon combo " + words[2] + " is disabled");
          combo->setEditText(QString::fromStdString(Rest(line, 3)));
          emit combo->textActivated(combo->currentText());
        }
      }
    } else if (command == "fontfamily") {
      const QString family = QString::fromStdString(Rest(line, 1));
      driver.Facts["font.process"] = QFontDatabase::families().contains(family, Qt::CaseInsensitive) ? "1" : "0";
      QProcess list;
      list.start("fc-list", {":", "family"});
      list.waitForFinished(30000);
      const QStringList families = QString::fromUtf8(list.readAllStandardOutput()).split('\n');
      driver.Facts["font.system"] = families.contains(family, Qt::CaseInsensitive) ? "1" : "0";
    } else if (command == "thumbnailswait") {
      // thumbnailswait Texture|Glare: the main thread serves the design
      // tab's thumbnail renderer until it is done (thumbnails.NAME: the
      // pictures made so far, in order).
      bravel::themes::gui::TBackgroundThumbnails &thumbnails =
          bravel::themes::gui::GalleryThumbnails(words.at(1) == "Glare");
      while (thumbnails.Loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      QApplication::processEvents();
      driver.Facts["thumbnails." + words[1]] = Join(thumbnails.Log(), ",");
    } else if (command == "ribbon" && words.at(1) == "gallery") {
      // ribbon gallery NAME ENTRY: the gallery menu NAME of the ribbon
      // filled as it opens, and its entry ENTRY (an object name, also
      // inside its sub-menus) chosen.
      QMenu *gallery = live->Ribbon()->findChild<QMenu *>(QString::fromStdString(words.at(2) + "Popup"));
      if (!gallery)
        throw bravel::rtl::Exception("no ribbon gallery " + words[2]);
      emit gallery->aboutToShow();
      QAction *chosen = gallery->findChild<QAction *>(QString::fromStdString(words.at(3)));
      std::vector<std::string> entries, pictures;
      for (QAction *entry : gallery->findChildren<QAction *>())
        if (!entry->objectName().isEmpty()) {
          entries.push_back(entry->objectName().toStdString());
          if (!entry->icon().isNull())
            pictures.push_back(entries.back());
          driver.Facts["gallery." + words[2] + "." + entries.back()] =
              (entry->isEnabled() ? "1 " : "0 ") + entry->text().toStdString();
        }
      driver.Facts["gallery." + words[2]] = Join(entries, ",");
      driver.Facts["gallery." + words[2] + ".pictures"] = Join(pictures, ",");
      if (auto *grid = gallery->findChild<QWidget *>(QStringLiteral("FormGallery")))
        driver.Facts["gallery." + words[2] + ".columns"] = grid->property("columns").toString().toStdString();
      if (words.at(3) != "-") {
        if (!chosen || !chosen->isEnabled())
          throw bravel::rtl::Exception("no enabled entry " + words[3] + " in " + words[2]);
        chosen->trigger();
      }
    } else if (command == "ribbon" &&
               (words.at(1) == "galleryopen" || words.at(1) == "galleryhover" || words.at(1) == "galleryleave" ||
                words.at(1) == "galleryclick" || words.at(1) == "galleryfire")) {
      // ribbon galleryopen NAME: the gallery's drop-down filled as it
      // opens (its item names in gallery.NAME); galleryhover NAME ENTRY:
      // the mouse rests on an item; galleryleave NAME: the drop-down
      // closes; galleryclick NAME ENTRY: an item clicked in the open
      // drop-down; galleryfire NAME: the controller's running timers time
      // out (the driver takes no real time). gallery.NAME.timers tells
      // which run ("hover", "leave", both or "none").
      // NAME may also be a gallery combo box of the ribbon: its drop-down
      // is worked the same way, opened and closed as the box does.
      QMenu *gallery = live->Ribbon()->findChild<QMenu *>(QString::fromStdString(words.at(2) + "Popup"));
      bravel::themes::gui::TRibbonGalleryController *controller =
          bravel::themes::gui::FindGalleryController(words.at(2));
      bravel::themes::gui::TGalleryComboBox *box = gallery ? nullptr : RibbonGalleryBox(*live, words.at(2));
      if (box) {
        controller = box->GalleryController();
        if (words[1] == "galleryopen") {
          if (!box->isEnabled())
            throw bravel::rtl::Exception("ribbon combo " + words[2] + " is disabled");
          box->DropDown();
          QApplication::processEvents();
        }
        gallery = box->GalleryMenu();
      }
      if (!gallery || !controller)
        throw bravel::rtl::Exception("no ribbon gallery controller " + words[2]);
      const std::string &verb = words[1];
      if (verb == "galleryopen") {
        if (!box)
          emit gallery->aboutToShow();
        std::vector<std::string> entries, checked;
        int pictures = 0;
        for (QAction *entry : gallery->findChildren<QAction *>())
          if (!entry->objectName().isEmpty()) {
            entries.push_back(entry->objectName().toStdString());
            if (entry->isChecked())
              checked.push_back(entries.back());
            pictures += entry->icon().isNull() ? 0 : 1;
          }
        driver.Facts["gallery." + words[2]] = Join(entries, ",");
        // The entries marked checked, and how many show a picture.
        driver.Facts["gallery." + words[2] + ".selected"] = Join(checked, ",");
        driver.Facts["gallery." + words[2] + ".pictures"] = std::to_string(pictures);
      } else if (verb == "galleryhover" || verb == "galleryclick") {
        QAction *entry = gallery->findChild<QAction *>(QString::fromStdString(words.at(3)));
        if (!entry || !entry->isEnabled())
          throw bravel::rtl::Exception("no enabled entry " + words[3] + " in " + words[2]);
        if (verb == "galleryhover")
          entry->hover();
        else
          entry->trigger();
      } else if (verb == "galleryleave") {
        if (box)
          box->CloseUp();
        else
          emit gallery->aboutToHide();
      }
      else {
        const bool hover = controller->HoverTimer().Enabled(), leave = controller->LeaveTimer().Enabled();
        if (hover)
          controller->HoverTimer().Fire();
        if (leave)
          controller->LeaveTimer().Fire();
        QApplication::processEvents();
      }
      const bool hover = controller->HoverTimer().Enabled(), leave = controller->LeaveTimer().Enabled();
      driver.Facts["gallery." + words[2] + ".timers"] =
          hover && leave ? "hover,leave" : hover ? "hover" : leave ? "leave" : "none";
    } else if (command == "ribbon" && words.at(1) == "galleryshot") {
      // ribbon galleryshot NAME FILE: the gallery's drop-down as it shows,
      // in a picture file.
      QMenu *gallery = live->Ribbon()->findChild<QMenu *>(QString::fromStdString(words.at(2) + "Popup"));
      if (const fs::path folder = fs::path(words.at(3)).parent_path(); !folder.empty())
        fs::create_directories(folder);
      if (!gallery) {
        // A gallery combo box's open drop-down: the screen with it.
        auto *box = RibbonGalleryBox(*live, words.at(2));
        if (!box || !box->DroppedDown())
          throw bravel::rtl::Exception("no ribbon gallery " + words[2]);
        for (int turn = 0; turn < 5; ++turn)
          QApplication::processEvents();
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(QString::fromStdString(words.at(3)), "PNG"))
          throw bravel::rtl::Exception("cannot write " + words[3]);
      } else {
        gallery->popup(live->mapToGlobal(QPoint(200, 120)));
        for (int turn = 0; turn < 5; ++turn)
          QApplication::processEvents();
        if (!gallery->grab().save(QString::fromStdString(words.at(3))))
          throw bravel::rtl::Exception("cannot write " + words[3]);
        gallery->close();
        QApplication::processEvents();
      }
    } else if (command == "ribbon" && words.at(1) == "quickbelow") {
      shell::RibbonManager().BeginUpdate();
      shell::RibbonManager().Ribbon()->QuickAccessAbove = false;
      shell::RibbonManager().EndUpdate();
    }
    else if (command == "update")
      live->UpdateActions(true);
    else if (command == "gallery")
      DriveSchemeGallery(*live, words);
    else if (command == "debugsession")
      DriveDebugSession(words);
    else if (command == "debugrun")
      DriveDebugRun(words);
    else if (command == "request")
      DriveRequest(driver.Extra, words, line);
    else if (command == "browse")
      DriveBrowse(driver.Extra, words, line);
    else if (command == "setcode") {
      // setcode ITEM [browser|design] FILE
      const bool browser = words.size() > 3 && words.at(2) == "browser";
      const bool design = words.size() > 3 && words.at(2) == "design";
      SetItemCode(words.at(1), Rest(line, browser || design ? 3 : 2),
                  browser  ? bravel::database::sdBrowserCode
                  : design ? bravel::database::sdDesigner
                           : bravel::database::sdServerCode);
    }
    else if (command == "setbrowsercode")
      SetItemCode(words.at(1), Rest(line, 2), bravel::database::sdBrowserCode);
    else if (command == "getcode") {
      const bool browser = words.size() > 3 && words.at(2) == "browser";
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      const bool checkedOut = item && item->Data->CheckOut(false, true);
      foundation::TBRMemoryStream *stream =
          item ? item->Data->GetEditStream(browser ? bravel::database::sdBrowserCode : bravel::database::sdServerCode)
               : nullptr;
      const std::string code =
          stream ? std::string(static_cast<const char *>(stream->Memory()), size_t(stream->Size())) : std::string();
      if (checkedOut)
        item->Data->CheckIn(false);
      if (!stream)
        throw bravel::rtl::Exception("no code of " + words.at(1));
      std::ofstream(Rest(line, browser ? 3 : 2), std::ios::binary) << code;
    }
    else if (command == "threadthrow") {
      // An exception that a tracked background thread lets through.
      const std::string text = Rest(line, 1);
      std::thread thread =
          shell::StartTrackedThread("Driver worker", [text] { throw std::runtime_error(text); });
      thread.join();
    }
    else if (command == "key")
      PressKeys(*live, Rest(line, 1));
    else if (command == "action") {
      // As a user's press: the ribbon shows the states of the last idle
      // update.
      live->UpdateActions(true);
      live->RunActionByName(words.at(1));
    }
    else if (command == "walk")
      WalkCommands(driver, *live, words.at(1));
    else if (command == "paramaction") {
      shell::TRunRibbonActionRecord record{words.at(1), words.at(2), Rest(line, 3)};
      bravel::windowing::SendWindowMessage(live, shell::wm::RunRibbonAction, 0, reinterpret_cast<intptr_t>(&record));
    } else if (command == "drop")
      live->DropFiles({words.begin() + 1, words.end()});
    else if (command == "recent")
      live->OpenRecentProject(Rest(line, 1));
    else if (command == "shortcut") {
      shell::TAction *action = shell::RibbonActions().FindAction(words.at(1));
      if (!action)
        throw bravel::rtl::Exception("no action " + words.at(1));
      shell::RibbonActions().SetShortcutText(*action, Rest(line, 2));
    } else if (command == "broadcast")
      shell::TRobotEvent::Send(std::make_unique<shell::TRobotEvent>(
          words.at(1) == "on" ? shell::rk::BroadcastOn : shell::rk::BroadcastOff, nullptr));
    else if (command == "robot")
      SendRobotEvent(driver, words);
    else if (command == "middleclick") {
      QTabBar *bar = live->DocumentTabs()->Bar();
      const QPoint at = bar->tabRect(std::stoi(words.at(1))).center();
      const Qt::KeyboardModifiers modifiers = words.size() > 2 && words[2] == "ctrl" ? Qt::ControlModifier
                                                                                      : Qt::NoModifier;
      QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::MiddleButton, Qt::NoButton,
                          modifiers);
      QApplication::sendEvent(bar, &release);
    } else if (command == "closetab") {
      if (words.size() > 2 && words[2] == "worker")
        CloseTabServingWorker(driver, *live, std::stoi(words.at(1)));
      else
        live->DocumentTabs()->CloseTabAt(std::stoi(words.at(1)));
    } else if (command == "outputclick") {
      // A double click on the first Output line holding the text.
      const std::string text = Rest(line, 1);
      bool found = false;
      for (const std::string &output : live->OutputLines())
        if (output.find(text) != std::string::npos) {
          live->OpenOutputPosition(output);
          found = true;
          break;
        }
      if (!found)
        throw bravel::rtl::Exception("no Output line holds " + text);
    } else if (command == "input") {
      driver.NextInputs.push_back(words.at(1));
    } else if (command == "confirm") {
      driver.NextConfirms.push_back(words.at(1) == "yes" ? foundation::gui::mrYes : foundation::gui::mrNo);
    } else if (command == "makepackage") {
      // A package project beside the package file, with the prefix and
      // these items (new sources), packed and closed again.
      const fs::path file(words.at(1));
      const fs::path folder = file.parent_path() / (file.stem().string() + "Project");
      fs::create_directories(folder);
      const std::string projectFile = (folder / (file.stem().string() + ".bvp")).string();
      auto *made = new project::TBRProject(projectFile, "utf-8", 0, true);
      made->Open(false, 0);
      made->MakePackageProject(words.at(2));
      for (size_t i = 3; i < words.size(); ++i) {
        const size_t colon = words[i].find(':');
        auto item = std::make_unique<project::TBRProjectItem>(made, words[i].substr(0, colon));
        item->Kind = uint8_t(ItemKindOfName(words[i].substr(colon + 1)));
        project::TBRProjectItem &added = made->AddItem(std::move(item));
        if (!added.Data->CheckOut(true, true))
          throw bravel::rtl::Exception("cannot store " + words[i]);
        added.InitNewSources();
        added.Data->CheckIn(false);
      }
      if (!made->Save())
        throw bravel::rtl::Exception("cannot save " + projectFile);
      made->Packages().CreatePackageFile();
      project::ProjectManager()->CloseCurrentProject();
      fs::copy_file(folder / (file.stem().string() + ".BRPackage"), file, fs::copy_options::overwrite_existing);
    } else if (command == "answer") {
      auto answerOf = [](const std::string &word) {
        return word == "yes"      ? foundation::gui::mrYes
               : word == "no"     ? foundation::gui::mrNo
               : word == "ignore" ? foundation::gui::mrIgnore
                                  : foundation::gui::mrCancel;
      };
      driver.NextAnswers.clear();
      for (size_t i = 1; i + 1 < words.size(); ++i)
        driver.NextAnswers.push_back(answerOf(words[i]));
      driver.SaveAnswer = answerOf(words.at(words.size() - 1));
    }
    else if (command == "modify") {
      auto *form = dynamic_cast<shell::TItemEditorForm *>(
          shell::GetTabForm(live->DocumentTabs()->TabItem(std::stoi(words.at(1)))));
      if (!form)
        throw bravel::rtl::Exception("no item editor in tab " + words.at(1));
      form->Item().MarkModified();
    } else if (command == "panel") {
      shell::TBRPanel *panel = shell::FindDockPanel(words.at(1));
      if (!panel)
        throw bravel::rtl::Exception("no panel " + words.at(1));
      if (words.at(2) == "show")
        panel->ShowPanel();
      else if (words.at(2) == "hide")
        panel->HidePanel();
      else
        panel->TogglePanel();
    } else if (command == "debugpanel") {
      // A debug panel's command: action NAME, select ROW, doubleclick ROW,
      // expand PATH, key NAME.
      std::string error;
      if (!bravel::debug::gui::RunPanelCommand(words.at(1), std::vector<std::string>(words.begin() + 2, words.end()),
                                               error))
        throw bravel::rtl::Exception(error);
    } else if (command == "errorpanel") {
      shell::TErrorPanel *errors = shell::FindErrorPanel();
      if (!errors)
        throw bravel::rtl::Exception("no Errors panel");
      const std::string what = words.at(1);
      if (what == "save")
        errors->SaveAction()->trigger();
      else if (what == "copy")
        errors->CopyAction()->trigger();
      else if (what == "clear")
        errors->ClearAction()->trigger();
      else if (what == "select") {
        QTreeWidget *view = errors->View();
        view->clearSelection();
        std::stringstream rows(words.at(2));
        for (std::string row; std::getline(rows, row, ',');)
          if (QTreeWidgetItem *item = view->topLevelItem(std::stoi(row)))
            item->setSelected(true);
      } else if (what == "open") {
        QTreeWidget *view = errors->View();
        QTreeWidgetItem *item = view->topLevelItem(std::stoi(words.at(2)));
        if (!item)
          throw bravel::rtl::Exception("no row " + words.at(2));
        emit view->itemDoubleClicked(item, 0);
      } else {
        throw bravel::rtl::Exception("errorpanel save|copy|clear|select|open");
      }
    } else if (command == "compilerdelay") {
      const int delay = std::stoi(words.at(1));
      if (delay <= 0)
        throw bravel::rtl::Exception("a compiler delay is a positive number of milliseconds");
      shell::EnvironmentOptions().BackgndCompilationMinDelay = delay;
      if (bravel::compiler::build::TCompiler *compiler = bravel::compiler::build::CompilerIfMade())
        compiler->SetDelay(uint32_t(delay));
    } else if (command == "option") {
      project::TBRProject *open = project::ProjectManager()->Project;
      if (!open)
        throw bravel::rtl::Exception("no open project");
      const std::string &name = words.at(1), &value = words.at(2);
      if (name == "DisplayCompilerWarnings")
        open->DisplayCompilerWarnings = value == "1";
      else if (name == "VappType")
        open->VappType = std::stoi(value);
      else if (name == "TargetPlatform")
        open->TargetPlatform = value;
      else if (name == "TargetProcessor")
        open->TargetProcessor = value;
      else if (name == "GenerateWikiHelp")
        open->GenerateWikiHelp = value == "1";
      else if (name == "VappKind")
        open->VappKind = std::stoi(value);
      else if (name == "GenerateBravelSpaceImage")
        open->GenerateBravelSpaceImage = value == "1";
      else if (name == "GenerateLanguageData")
        open->GenerateLanguageData = value == "1";
      else
        throw bravel::rtl::Exception("option DisplayCompilerWarnings|GenerateWikiHelp|GenerateBravelSpaceImage|"
                                     "GenerateLanguageData|VappType|VappKind|TargetPlatform|TargetProcessor");
    } else if (command == "makeproject") {
      // As the New Project command does: the open project closes first (a
      // new project takes the manager's place, which would lose the old one).
      if (!project::ProjectManager()->CloseCurrentProject())
        throw bravel::rtl::Exception("the open project stays open");
      fs::create_directories(fs::path(words.at(1)).parent_path());
      auto *made = new project::TBRProject(words.at(1), "utf-8", 0, true);
      made->Open(false, 0);
      for (size_t i = 2; i < words.size(); ++i) {
        const size_t colon = words[i].find(':');
        const size_t equals = words[i].find('=', colon);
        auto item = std::make_unique<project::TBRProjectItem>(made, words[i].substr(0, colon));
        item->Kind = uint8_t(ItemKindOfName(words[i].substr(colon + 1, equals == std::string::npos
                                                                            ? std::string::npos
                                                                            : equals - colon - 1)));
        project::TBRProjectItem &added = made->AddItem(std::move(item));
        if (!added.Data->CheckOut(true, true))
          throw bravel::rtl::Exception("cannot store " + words[i]);
        if (equals == std::string::npos) {
          // The sources a new item of its kind starts with.
          added.InitNewSources();
        } else {
          std::ifstream source(words[i].substr(equals + 1), std::ios::binary);
          std::stringstream text;
          text << source.rdbuf();
          if (!source)
            throw bravel::rtl::Exception("cannot read " + words[i].substr(equals + 1));
          const std::string code = text.str();
          added.Data->SetField(1, "Server");
          if (foundation::TBRMemoryStream *stream = added.Data->GetEditStream(2))
            stream->WriteBuffer(code.data(), int32_t(code.size()));
        }
        added.Data->CheckIn(false);
      }
      if (!made->Save())
        throw bravel::rtl::Exception("cannot save " + words.at(1));
      project::ProjectManager()->CloseCurrentProject();
    } else if (command == "openitem") {
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      if (!item)
        throw bravel::rtl::Exception("no item " + words.at(1));
      item->Open(false, 0);
    } else if (command == "projectview") {
      shell::TProjectMainFrame *frame = ProjectFrame();
      shell::TViewItem *button = frame->View()->FindItemByCaption(words.at(1));
      if (!button)
        throw bravel::rtl::Exception("no button " + words.at(1));
      frame->View()->ClearSelection();
      button->SetSelected(true);
      frame->View()->ActivateSelected();
    } else if (command == "projectkey") {
      shell::TProjectMainFrame *frame = ProjectFrame();
      SelectButtons(*frame, words.at(1));
      frame->View()->setFocus();
      const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(Rest(line, 2)));
      if (sequence.isEmpty())
        throw bravel::rtl::Exception("unknown keys: " + line);
      QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frame->View();
      QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
    } else if (command == "projectmenu") {
      shell::TProjectMainFrame *frame = ProjectFrame();
      shell::TViewItem *button = frame->View()->FindItemByCaption(words.at(1));
      if (!button)
        throw bravel::rtl::Exception("no button " + words.at(1));
      frame->View()->ScrollIntoView(button);
      const QPoint at(button->Bounds.Left + 4, button->Bounds.Top + 4 - frame->View()->ScrollPos());
      // The menu's choice, once it shows.
      const QString choice = QString::fromStdString(Rest(line, 2));
      bool chosen = false;
      QTimer pick;
      QObject::connect(&pick, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
          return;
        pick.stop();
        for (QAction *action : menu->actions())
          if (action->text() == choice && action->isEnabled()) {
            chosen = true;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
          }
        menu->close();
      });
      pick.start(0);
      QWidget *viewport = frame->View()->viewport();
      QContextMenuEvent context(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
      QApplication::sendEvent(viewport, &context);
      if (!chosen)
        throw bravel::rtl::Exception("the menu of " + words.at(1) + " offers no " + Rest(line, 2));
    } else if (command == "showproject") {
      shell::TProjectMainFrame *frame = ProjectFrame(false);
      QWidget *form = frame->parentWidget();
      while (form && !dynamic_cast<shell::TItemEditorForm *>(form))
        form = form->parentWidget();
      if (!form || !shell::TDocumentTabs::Instance())
        throw bravel::rtl::Exception("the project view is in no tab");
      shell::TDocumentTabs::Instance()->SelectForm(static_cast<shell::TItemEditorForm *>(form));
      QApplication::processEvents();
    } else if (command == "projectedit") {
      shell::TProjectMainFrame *frame = ProjectFrame(false);
      QLineEdit *editor = frame->View()->InplaceEditor();
      if (!editor || !editor->isVisible())
        throw bravel::rtl::Exception("no in-place editor");
      if (words.at(1) == "-escape") {
        QTest::keyClick(editor, Qt::Key_Escape);
      } else {
        editor->setText(QString::fromStdString(Rest(line, 1)));
        QTest::keyClick(editor, Qt::Key_Return);
      }
    } else if (command == "projectribbon") {
      if (words.at(1) == "filter") {
        QLineEdit *edit = live->findChild<QLineEdit *>("Filter Documents");
        if (!edit)
          throw bravel::rtl::Exception("no filter edit");
        edit->setText(QString::fromStdString(words.size() > 2 ? Rest(line, 2) : ""));
      } else if (!shell::RunProjectViewRibbonItem(Rest(line, 1))) {
        throw bravel::rtl::Exception("no project view button " + Rest(line, 1));
      }
    } else if (command == "projectdrop") {
      shell::TProjectMainFrame *frame = ProjectFrame();
      QWidget *viewport = frame->View()->viewport();
      auto data = std::make_unique<QMimeData>();
      Qt::KeyboardModifiers modifiers = Qt::NoModifier;
      if (words.at(1) == "file") {
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(words.at(2)))});
      } else {
        SelectButtons(*frame, words.at(2));
        data->setData(project::gui::ItemClipboardMimeType, QByteArray::fromStdString(frame->DragText()));
        if (words.at(1) == "ctrl")
          modifiers = Qt::ControlModifier;
      }
      const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data.get(), Qt::NoButton, modifiers);
      QApplication::sendEvent(viewport, &enter);
      driver.DropAccepted = enter.isAccepted() ? "1" : "0";
      if (enter.isAccepted()) {
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &drop);
      } else {
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
      }
    } else if (command == "projectsql") {
      project::TBRProject *open = project::ProjectManager()->Project;
      bravel::database::TDatabase *data = open ? open->AppDatabase() : nullptr;
      auto *driverOf = data ? dynamic_cast<bravel::database::TDBFireBird_IBO *>(data->GetImplementation()) : nullptr;
      if (!driverOf)
        throw bravel::rtl::Exception("no application database");
      driverOf->ExecuteStatement(Rest(line, 1));
      data->RefreshSchema();
    } else if (command == "additem") {
      project::TBRProject *open = project::ProjectManager()->Project;
      if (!open)
        throw bravel::rtl::Exception("no project is open");
      const uint8_t kind = uint8_t(ItemKindOfName(words.at(2)));
      if (bravel::database::TDatabase *data = open->AppDatabase(); data && kind == project::ikTable) {
        bravel::database::TDBTableDefinition table(data, words[1]);
        if (data->TableExists(table)) {
          data->LoadTableDefinition(table, false, true);
          if (!data->UpdateTable(table, 0))
            throw bravel::rtl::Exception("cannot take over table " + words[1] + ": " + Join(driver.Messages, "\n"));
        }
      }
      // A table is of its own class, as a project that loads makes it, so
      // that it opens in its designer.
      std::unique_ptr<project::TBRProjectItem> item = bravel::dbdesign::MakeDatabaseItem(open, words[1], kind);
      if (!item)
        item = std::make_unique<project::TBRProjectItem>(open, words[1]);
      item->Kind = kind;
      project::TBRProjectItem &added = open->AddItem(std::move(item));
      if (!added.Data->CheckOut(true, true))
        throw bravel::rtl::Exception("cannot store " + words[1]);
      for (size_t i = 3; i < words.size(); ++i) {
        const size_t slash = words[i].find('/'), equals = words[i].find('=');
        if (slash == std::string::npos || equals == std::string::npos || equals < slash)
          throw bravel::rtl::Exception("facts are SECTION/KEY=VALUE: " + words[i]);
        const bool config = words[i].rfind("config:", 0) == 0;
        const size_t start = config ? 7 : 0;
        foundation::TXMLIniFile *settings = config ? added.Data->GetConfig() : added.Data->GetHeader();
        settings->WriteString(words[i].substr(start, slash - start), words[i].substr(slash + 1, equals - slash - 1),
                              words[i].substr(equals + 1));
      }
      added.Data->CheckIn(false);
      if (!open->Save())
        throw bravel::rtl::Exception("cannot save the project");
    } else if (command == "fact") {
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      if (!item)
        throw bravel::rtl::Exception("no item " + words.at(1));
      // A section starting with "config:" is read from the record's
      // configuration, as setfact writes it.
      const bool config = words.at(2).rfind("config:", 0) == 0;
      std::string value;
      if (!config) {
        value = item->Data->GetHeader()->ReadString(words[2], words.at(3), "");
      } else if (item->Data->CheckOut(false, true)) {
        if (foundation::TXMLIniFile *settings = item->Data->GetConfig())
          value = settings->ReadString(words[2].substr(7), words.at(3), "");
        item->Data->CheckIn(true);
      }
      driver.Facts["fact." + words[1] + "." + words[2] + "." + words[3]] = value;
    } else if (command == "storedcode") {
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      if (!item)
        throw bravel::rtl::Exception("no item " + words.at(1));
      std::string text;
      if (item->Data->CheckOut(false, true)) {
        if (bravel::foundation::TBRMemoryStream *stream = item->Data->GetEditStream(project::ssServer))
          text = std::string(stream->Bytes());
        item->Data->CheckIn(true);
      }
      std::vector<std::string> lines;
      for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
          end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
      }
      driver.Facts["storedcode." + words[1]] = Join(lines, "|");
    } else if (command == "itemxml") {
      // itemxml item design|config: the item's stored design, or its
      // configuration as XML.
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      if (!item)
        throw bravel::rtl::Exception("no item " + words.at(1));
      std::string text;
      if (words.at(2) == "design") {
        foundation::TBRMemoryStream stream;
        item->SaveSourceToStream(&stream, bravel::designers::DesignStream);
        text = std::string(stream.Bytes());
      } else {
        const bool own = item->Data->CheckOut(false, true);
        if (foundation::TXMLIniFile *config = item->Data->GetConfig())
          text = config->Document().AsXML();
        if (own)
          item->Data->CheckIn(false);
      }
      driver.Facts["itemxml." + words[1] + "." + words[2]] = text;
    } else if (command == "designadapter") {
      // designadapter ADAPTER CONTROL: the adapted control waiting to be
      // inserted, as the adapters' menu starts it.
      bravel::designers::gui::TBRCompDesigner::BeginAdapterInsert(words.at(1), words.at(2));
    } else if (command == "setfact") {
      // setfact item section key value: written into a closed item's record
      // (its configuration when the section starts with "config:"); the
      // project's name names the project's own record (its options).
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      if (!item && open && QString::fromStdString(words.at(1)).compare(QString::fromStdString(open->GetName()),
                                                                       Qt::CaseInsensitive) == 0)
        item = open;
      if (!item)
        throw bravel::rtl::Exception("no item " + words.at(1));
      if (!item->Data->CheckOut(true, true))
        throw bravel::rtl::Exception("cannot check out " + words[1]);
      const bool config = words.at(2).rfind("config:", 0) == 0;
      foundation::TXMLIniFile *settings = config ? item->Data->GetConfig() : item->Data->GetHeader();
      settings->WriteString(words[2].substr(config ? 7 : 0), words.at(3), words.at(4));
      item->Data->CheckIn(false);
    } else if (command == "setdesign") {
      // setdesign item file: the file's component text becomes a closed
      // item's stored design.
      project::TBRProject *open = project::ProjectManager()->Project;
      project::TBRProjectItem *item = open ? open->FindItem(words.at(1)) : nullptr;
      if (!item)
        throw bravel::rtl::Exception("no item " + words.at(1));
      std::ifstream source(words.at(2), std::ios::binary);
      std::stringstream text;
      text << source.rdbuf();
      if (!source)
        throw bravel::rtl::Exception("cannot read " + words[2]);
      if (!item->Data->CheckOut(true, true))
        throw bravel::rtl::Exception("cannot check out " + words[1]);
      const std::string design = text.str();
      foundation::TBRMemoryStream *stream = item->Data->GetEditStream(1);
      if (!stream) {
        item->Data->CheckIn(false);
        throw bravel::rtl::Exception("no design stream in " + words[1]);
      }
      stream->Clear();
      stream->WriteBuffer(design.data(), int32_t(design.size()));
      item->Data->CheckIn(false);
      if (!open->Save())
        throw bravel::rtl::Exception("cannot save the project");
    } else if (command == "mime") {
      project::TBRProject *open = project::ProjectManager()->Project;
      if (!open)
        throw bravel::rtl::Exception("no project is open");
      const project::TMIMEType *entry = open->MimeTypes.FindByExt(words.at(1));
      driver.Mime["mime." + words[1]] = entry ? entry->MimeType : "";
      driver.Mime["mime.count"] = std::to_string(open->MimeTypes.Count());
    } else if (command == "clipboardreplace") {
      std::string text = ClipboardText();
      const std::string from = words.at(1), to = words.at(2);
      const int only = words.size() > 3 ? std::stoi(words[3]) : 0;
      int seen = 0;
      for (size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos;) {
        if (only == 0 || ++seen == only) {
          text.replace(at, from.size(), to);
          at += to.size();
        } else
          at += from.size();
      }
      auto *data = new QMimeData;
      data->setData(project::gui::ItemClipboardMimeType, QByteArray(text.data(), qsizetype(text.size())));
      QApplication::clipboard()->setMimeData(data);
    } else if (command == "touch") {
      std::ofstream(Rest(line, 1)).flush();
    } else if (command == "flowwait") {
      QTimer wake;
      wake.start(20);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!bravel::controls::LayoutManager().Ready()) {
        if (std::chrono::steady_clock::now() > until)
          throw bravel::rtl::Exception("the flow-layout service did not become ready");
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      QApplication::processEvents();
    } else if (command == "waitfile") {
      // A timer wakes the loop to look again; the clipboard's requests
      // from the other instance are served meanwhile.
      QTimer wake;
      wake.start(100);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!fs::exists(Rest(line, 1))) {
        if (std::chrono::steady_clock::now() > until)
          throw bravel::rtl::Exception("no file " + Rest(line, 1));
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    } else if (command == "compilerwait") {
      // The background compiler's queued and running requests end; a
      // timer wakes the loop to look again (gives up after 120 s).
      QTimer wake;
      wake.start(20);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      auto busy = [] {
        bravel::compiler::build::TCompiler *compiler = bravel::compiler::build::CompilerIfMade();
        return compiler && (compiler->PendingCount() > 0 || compiler->RunningCount() > 0);
      };
      while (busy()) {
        if (std::chrono::steady_clock::now() > until)
          throw bravel::rtl::Exception("the background compiler is still busy");
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
      driver.Facts["compiler.made"] = bravel::compiler::build::CompilerIfMade() ? "1" : "0";
    } else if (command == "picturewait") {
      // The project view's queued pictures are drawn at idle time; a timer
      // wakes the loop to look again (gives up after 120 s).
      QTimer wake;
      wake.start(20);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (shell::ThumbnailsManager().PendingCount() > 0) {
        if (std::chrono::steady_clock::now() > until)
          throw bravel::rtl::Exception("the project view's pictures are still queued");
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    } else if (command == "forget") {
      driver.Messages.clear();
      driver.Executed.clear();
      driver.Robots.clear();
    } else if (command == "close") {
      live->close();
      QApplication::processEvents();
      if (!live->isVisible())
        Shutdown(driver);
    } else if (command == "type" || command == "typekeys")
      TypeIntoEditor(Rest(line, 1), command == "typekeys");
    else if (command == "fieldtype" || command == "fieldclick" || command == "fieldcell" || command == "fieldedit" ||
             command == "fieldchoose")
      UseMainWindowField(command, words, line);
    else if (command == "tablecell" || command == "tablepick" || command == "tablekey" || command == "tableclick")
      UseTableGrid(command, words, line);
    else if (command == "pagesection")
      ChoosePageSection(words, line);
    else if (command == "datacell" || command == "datadetail" || command == "datarecnum" || command == "datacolumn" || command == "datascroll" ||
             command == "dataedit" || command == "datamemo")
      UseDataView(command, words, line);
    else if (command == "writestate") {
      // The state's keys of the given prefixes, as JSON, into the file.
      const TState state = Snapshot(driver);
      std::ofstream file(words.at(1));
      file << "{";
      bool first = true;
      for (const auto &[key, value] : state)
        for (size_t i = 2; i < words.size(); ++i)
          if (key.rfind(words[i], 0) == 0) {
            file << (first ? "" : ",") << JsonString(key) << ":" << JsonString(value);
            first = false;
            break;
          }
      file << "}\n";
    } else if (command == "stopwatch" && words.at(1) == "start")
      driver.Stopwatch = std::chrono::steady_clock::now();
    else if (command == "stopwatch")
      driver.Extra["stopwatch." + words.at(2)] = std::to_string(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - driver.Stopwatch).count());
    else if (command == "diagramdrag" || command == "diagrammove" || command == "diagramclick" ||
             command == "diagramlink" || command == "diagramshot" || command == "diagramrow")
      UseDiagram(command, words);
    else if (command == "querygrid")
      UseQueryGrid(words, line);

    else if (command == "probe")
      driver.Probes[words.at(1)] = ProbeWord(words.at(1));
    else if (command == "dialog")
      AnswerNextDialog(driver, words);
    else if (command == "makedir")
      fs::create_directories(Rest(line, 1));
    else if (command == "copyfile")
      fs::copy_file(words.at(1), words.at(2), fs::copy_options::overwrite_existing);
    else if (command == "dragedge") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      const QRect r = designer->Surface().geometry();
      const std::string &edge = words.at(1);
      const QPoint from = edge == "top"    ? QPoint(r.center().x(), r.top() - 2)
                          : edge == "left" ? QPoint(r.left() - 2, r.center().y())
                          : edge == "right"
                              ? QPoint(r.left() + r.width() + 1, r.center().y())
                              : QPoint(r.center().x(), r.top() + r.height() + 1);
      // The edge itself moves by (DX, DY).
      const QPoint edgeAt = edge == "top"    ? QPoint(from.x(), r.top())
                            : edge == "left" ? QPoint(r.left(), from.y())
                            : edge == "right" ? QPoint(r.left() + r.width(), from.y())
                                              : QPoint(from.x(), r.top() + r.height());
      const QPoint to = edgeAt + QPoint(std::stoi(words.at(2)), std::stoi(words.at(3)));
      QWidget *view = designer->View();
      const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
      };
      send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    } else if (command == "clipboard") {
      std::string text = Rest(line, 1);
      for (size_t at; (at = text.find("\\n")) != std::string::npos;)
        text.replace(at, 2, "\n");
      QApplication::clipboard()->setText(QString::fromStdString(text));
    } else if (command == "dragband") {
      // The band's lower boundary, taken in the captions' strip left of
      // the surface, moved by DY in steps of STEP pixels.
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View() || !designer->Bands())
        throw bravel::rtl::Exception("no report designer: " + line);
      bravel::designers::TDocumentBand *band = nullptr;
      for (bravel::designers::TDocumentBand *shown : designer->Bands()->ShownBands())
        if (shown->Name == words.at(1))
          band = shown;
      if (!band)
        throw bravel::rtl::Exception("no band " + words.at(1));
      const QRect r = designer->Surface().geometry();
      const double zoom = designer->Surface().ZoomFactor();
      const int bottom = int(std::lround(
          (band->Band->bravel::controls::TBRControl::Top() + band->Band->bravel::controls::TBRControl::Height()) * zoom));
      const QPoint from(r.left() - 10, r.top() + bottom);
      const int dy = std::stoi(words.at(2)), step = words.size() > 3 ? std::stoi(words[3]) : dy;
      QWidget *view = designer->View();
      const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
      };
      send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      QPoint at = from;
      for (int moved = 0; moved != dy;) {
        const int next = dy > 0 ? std::min(moved + std::abs(step), dy) : std::max(moved - std::abs(step), dy);
        at = from + QPoint(0, next);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        moved = next;
      }
      send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    } else if (command == "clickcaption") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View() || !designer->Bands())
        throw bravel::rtl::Exception("no report designer: " + line);
      designer->PlaceBandPanels();
      bravel::designers::TDocumentBand *band = nullptr;
      for (bravel::designers::TDocumentBand *shown : designer->Bands()->ShownBands())
        if (shown->Name == words.at(1))
          band = shown;
      if (!band || !band->CaptionPanel)
        throw bravel::rtl::Exception("no band " + words.at(1));
      const QRect r = designer->Surface().geometry();
      const QPoint at(r.left() - bravel::designers::CaptionThickness / 2,
                      r.top() + band->CaptionPanel->PixelTop() +
                          band->CaptionPanel->bravel::controls::TBRWinContainer::Width() / 2);
      QWidget *view = designer->View();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
      }
    } else if (command == "designclick" || command == "designdrag" || command == "designkey" ||
               command == "designinsert") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      QWidget *window = designer->Designer().View();
      const auto has = [&words](const char *word) { return std::find(words.begin(), words.end(), word) != words.end(); };
      Qt::KeyboardModifiers mods;
      if (has("shift"))
        mods |= Qt::ShiftModifier;
      if (has("ctrl"))
        mods |= Qt::ControlModifier;
      const Qt::MouseButton button = has("right") ? Qt::RightButton : Qt::LeftButton;
      if (command == "designinsert") {
        // As an insert button of the ribbon starts it.
        if (words.at(1) == "-")
          bravel::designers::gui::TBRCompDesigner::CancelInsert();
        else
          bravel::designers::gui::TBRCompDesigner::BeginInsert(false, words[1], {});
      } else if (command == "designkey") {
        const QKeyCombination key = QKeySequence(QString::fromStdString(words.at(1)))[0];
        QTest::keyClick(&designer->Surface(), key.key(), key.keyboardModifiers());
      } else if (command == "designclick" && has("double")) {
        WaitUntilActive(*window->window());
        QTest::mouseDClick(window, button, mods, QPoint(std::stoi(words.at(1)), std::stoi(words.at(2))));
      } else {
        const QPoint from(std::stoi(words.at(1)), std::stoi(words.at(2)));
        const QPoint to = command == "designdrag" ? QPoint(std::stoi(words.at(3)), std::stoi(words.at(4))) : from;
        WaitUntilActive(*window->window());
        QTest::mousePress(window, button, mods, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(window->mapToGlobal(to)), Qt::NoButton, button, mods);
        QApplication::sendEvent(window, &move);
        // A popup the press opened grabs the mouse: the release goes to it,
        // at the same place on the screen.
        QWidget *target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : window;
        QTest::mouseRelease(target, button, mods, target->mapFromGlobal(window->mapToGlobal(to)));
      }
    } else if (command == "designpress" || command == "designmove" || command == "designrelease") {
      // One part of a drag on the current designer's design window, so
      // that a picture can be taken while it lasts.
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      QWidget *window = designer->Designer().View();
      const auto has = [&words](const char *word) { return std::find(words.begin(), words.end(), word) != words.end(); };
      Qt::KeyboardModifiers mods;
      if (has("shift"))
        mods |= Qt::ShiftModifier;
      if (has("ctrl"))
        mods |= Qt::ControlModifier;
      if (has("alt"))
        mods |= Qt::AltModifier;
      const QPoint at(std::stoi(words.at(1)), std::stoi(words.at(2)));
      if (command == "designpress")
        QTest::mousePress(window, Qt::LeftButton, mods, at);
      else if (command == "designmove") {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(window->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(window, &move);
      } else {
        QWidget *target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : window;
        QTest::mouseRelease(target, Qt::LeftButton, mods, target->mapFromGlobal(window->mapToGlobal(at)));
      }
      QApplication::processEvents();
    } else if (command == "designsnap") {
      // designsnap 0|1 [GRID]: the current designer's SnapToGrid (and grid
      // step), as the designer options set them.
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer)
        throw bravel::rtl::Exception("no designer: " + line);
      designer->Designer().SnapToGrid = words.at(1) == "1";
      if (words.size() > 2) {
        designer->Designer().SetGridX(std::stoi(words[2]));
        designer->Designer().SetGridY(std::stoi(words[2]));
      }
    } else if (command == "designselect") {
      // designselect NAME,...: the current designer's selection, in order.
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer)
        throw bravel::rtl::Exception("no designer: " + line);
      std::vector<bravel::controls::TBRControl *> list;
      std::vector<std::string> names;
      for (size_t from = 0; from <= words.at(1).size();) {
        const size_t comma = std::min(words[1].find(',', from), words[1].size());
        names.push_back(words[1].substr(from, comma - from));
        from = comma + 1;
      }
      for (const std::string &name : names)
        if (auto *control =
                dynamic_cast<bravel::controls::TBRControl *>(designer->Surface().Root().FindComponent(name)))
          list.push_back(control);
        else
          throw bravel::rtl::Exception("no control " + name);
      designer->Designer().SelectList(list);
    } else if (command == "designrename") {
      // designrename NAME NEWNAME: the name the object inspector gives a
      // control (key designer.renamed: "ok" or the refusal's text).
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer)
        throw bravel::rtl::Exception("no designer: " + line);
      bravel::component::TComponent *component = designer->Surface().Root().FindComponent(words.at(1));
      if (!component && words.at(1) != "-")
        throw bravel::rtl::Exception("no control " + words.at(1));
      const std::string newName = words.size() > 2 ? Rest(line, 2) : std::string();
      try {
        designer->Designer().RenameComponent(component, newName == "-" ? std::string() : newName);
        driver.Facts["designer.renamed"] = "ok";
      } catch (const std::exception &error) {
        driver.Facts["designer.renamed"] = error.what();
      }
    } else if (command == "verb") {
      // verb NAME: a "Designer." verb run as the action module runs it
      // (key verb.NAME.enabled before it ran).
      bool checked = false;
      driver.Facts["verb." + words.at(1) + ".enabled"] =
          bravel::designers::gui::DesignerVerbEnabled(words.at(1), &checked) ? "1" : "0";
      driver.Facts["verb." + words.at(1) + ".checked"] = checked ? "1" : "0";
      if (words.size() < 3 || words[2] != "state")
        bravel::designers::gui::ExecuteDesignerVerb(words.at(1));
      QApplication::processEvents();
    } else if (command == "inplace") {
      // The in-place editor F2 opened on the current designer's surface:
      // typed into, a range made bold as the ribbon's Bold does, or left
      // (its focus goes, as a click elsewhere takes it).
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      bravel::controls::gui::TBravelRichEdit *editor = designer ? designer->Designer().InplaceEditor() : nullptr;
      if (!editor)
        throw bravel::rtl::Exception("no in-place editor: " + line);
      if (words.at(1) == "type")
        QTest::keyClicks(editor, QString::fromStdString(Rest(line, 2)));
      else if (words.at(1) == "bold") {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(std::stoi(words.at(2)));
        cursor.setPosition(std::stoi(words.at(3)), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        editor->SetSelBold(true);
      } else if (words.at(1) == "escape") {
        QTest::keyClick(editor, Qt::Key_Escape);
      } else if (words.at(1) == "leave") {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(editor, &out);
      } else
        throw bravel::rtl::Exception("unknown command: " + line);
      QApplication::processEvents();
    } else if (command == "inspector") {
      RunInspectorStep(driver, words, line);
    } else if (command == "designmenu") {
      // The entry of the context menu the last right click on the design
      // opened (key designer.menu: its enabled entries, "|" between).
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      QMenu *menu = designer ? designer->Designer().LastContextMenu() : nullptr;
      if (!menu)
        throw bravel::rtl::Exception("no context menu: " + line);
      QAction *chosen = nullptr;
      for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->text().remove('&').toStdString() == Rest(line, 1))
          chosen = action;
      if (!chosen || !chosen->isEnabled())
        throw bravel::rtl::Exception("no enabled menu entry " + Rest(line, 1));
      menu->hide();
      chosen->trigger();
      QApplication::processEvents();
    } else if (command == "dblclick") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      // The first point of the design window that hits the control.
      bool done = false;
      if (bravel::controls::gui::TWinContainerWidget *window = designer->Surface().View())
        for (int y = 1; y < window->height() && !done; y += 3)
          for (int x = 1; x < window->width() && !done; x += 3) {
            bravel::controls::TBRControl *control = window->ControlAt(QPoint(x, y));
            if (control && control->Name() == words.at(1)) {
              QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
              done = true;
            }
          }
      if (!done)
        throw bravel::rtl::Exception("no control " + words.at(1));
      QApplication::processEvents();
    } else if (command == "fold" || command == "unfold" || command == "caret") {
      shell::TDocumentTabs *tabs = shell::TDocumentTabs::Instance();
      auto *form = tabs ? dynamic_cast<shell::TItemEditorForm *>(tabs->Panel()->CurrentForm()) : nullptr;
      shell::TModuleDesignerFrame *frame = form ? shell::VisibleCodeFrame(form->Item()) : nullptr;
      if (!frame || !frame->GetMemo())
        throw bravel::rtl::Exception("no code view is shown");
      if (command == "caret")
        frame->GetMemo()->setCursorPosition(std::stoi(words.at(1)) - 1, std::stoi(words.at(2)) - 1);
      else if (!frame->SetLineCollapsed(std::stoi(words.at(1)) - 1, command == "fold"))
        throw bravel::rtl::Exception("no region starts at " + words.at(1));
      QApplication::processEvents();
    } else if (command == "combo") {
      shell::TCodeEditorRibbonForm &ribbon = shell::CodeEditorRibbon();
      QComboBox *combo = words.at(1) == "class" ? ribbon.ClassCombobox() : ribbon.MethodCombobox();
      const int index = combo->findText(QString::fromStdString(Rest(line, 2)));
      if (index < 0)
        throw bravel::rtl::Exception("no entry " + Rest(line, 2));
      combo->setCurrentIndex(index);
      QApplication::processEvents();
    } else if (command == "codeshot") {
      bravel::editor::gui::TBRMemo *memo = shell::ActiveCodeMemo();
      if (!memo)
        throw bravel::rtl::Exception("no code editor is shown");
      QApplication::processEvents();
      fs::create_directories(fs::path(words.at(1)).parent_path());
      if (!memo->grab().save(QString::fromStdString(words.at(1)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(1));
    } else if (command == "memokey") {
      bravel::editor::gui::TBRMemo *memo = shell::ActiveCodeMemo();
      if (!memo)
        throw bravel::rtl::Exception("no code editor is shown");
      const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(Rest(line, 1)));
      if (sequence.isEmpty())
        throw bravel::rtl::Exception("unknown keys: " + Rest(line, 1));
      QTest::keyClick(memo, sequence[0].key(), sequence[0].keyboardModifiers());
    } else if (command == "smarttag") {
      // Runs an entry of the smart tag shown at the caret ("Design Form").
      auto *memo = dynamic_cast<bravel::editor::gui::TBRCodeMemo *>(shell::ActiveCodeMemo());
      if (!memo)
        throw bravel::rtl::Exception("no code editor is shown");
      memo->RunSmartTagEntry(Rest(line, 1));
    } else if (command == "codemenu") {
      // The code editor's context menu as a right click at the place opens
      // it: its entries ("-" a separator), then the named entry chosen.
      bravel::editor::gui::TBRMemo *memo = shell::ActiveCodeMemo();
      if (!memo)
        throw bravel::rtl::Exception("no code editor is shown");
      using Sci = QsciScintillaBase;
      const long position = memo->positionFromLineIndex(std::stoi(words.at(1)) - 1, std::stoi(words.at(2)) - 1);
      const QPoint at(int(memo->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)),
                      int(memo->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)));
      emit memo->customContextMenuRequested(at);
      QApplication::processEvents();
      QMenu *menu = nullptr;
      for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<QMenu *>(widget); candidate && candidate->isVisible())
          menu = candidate;
      if (!menu)
        throw bravel::rtl::Exception("no context menu opened");
      std::vector<std::string> entries;
      for (QAction *action : menu->actions())
        entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
      driver.Facts["codemenu.entries"] = Join(entries, "|");
      const std::string entry = words.size() > 3 ? Rest(line, 3) : std::string();
      QAction *chosen = nullptr;
      for (QAction *action : menu->actions())
        if (!chosen && !entry.empty() && action->text().toStdString() == entry)
          chosen = action;
      menu->close();
      if (chosen)
        chosen->trigger();
      else if (!entry.empty())
        throw bravel::rtl::Exception("no menu entry " + entry);
      QApplication::processEvents();
    } else if (command == "bandgroup") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->Bands())
        throw bravel::rtl::Exception("no report designer: " + line);
      bravel::designers::TDocumentGroup &group = *designer->Bands()->Groups.at(size_t(std::stoi(words.at(1))));
      group.ShowHeaderFooter = words.at(2) != "off";
      if (group.ShowHeaderFooter)
        group.SetDataField(words.at(2));
      designer->RelayoutBands();
      designer->SetModified(true);
    } else if (command == "designdrop") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      QMimeData data;
      QList<QUrl> urls;
      for (size_t i = 3; i < words.size(); ++i)
        urls.push_back(words[i].rfind("http", 0) == 0 ? QUrl(QString::fromStdString(words[i]))
                                                      : QUrl::fromLocalFile(QString::fromStdString(words[i])));
      data.setUrls(urls);
      QWidget *surface = &designer->Surface();
      const QPointF at(std::stoi(words.at(1)), std::stoi(words.at(2)));
      // Straight to the surface: what it accepts, not what a window around
      // it would take.
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      enter.setAccepted(false);
      static_cast<QObject *>(surface)->event(&enter);
      std::string dropped = "none";
      if (enter.isAccepted()) {
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        static_cast<QObject *>(surface)->event(&drop);
        if (drop.isAccepted() && drop.dropAction() == Qt::CopyAction)
          dropped = "copy";
      }
      driver.Facts["designer.dropped"] = dropped;
    } else if (command == "appbackground") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      bravel::project::TVapp *vapp = designer && designer->Item().Project ? designer->Item().Project->GetVapp() : nullptr;
      if (!vapp)
        throw bravel::rtl::Exception("no application object: " + line);
      bravel::project::TBackground &background = *vapp->Background();
      background.SetColor(std::stoll(words.at(1)));
      background.SetCustomImage(words.size() > 2 ? words[2] : "");
      background.SetRepeatStyle(words.size() > 3 ? words[3] : "");
      background.SetXPosition(words.size() > 4 ? words[4] : "");
      background.SetYPosition(words.size() > 5 ? words[5] : "");
      designer->Surface().RefreshBackground();
    } else if (command == "getprop") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      bravel::component::TPersistent *object =
          designer ? dynamic_cast<bravel::controls::TBRControl *>(designer->DesignRoot()->FindComponent(words.at(1)))
                   : nullptr;
      std::string path = words.at(2), text;
      while (object) {
        const size_t dot = path.find('.');
        const bravel::component::TClassInfo *info = bravel::component::TClassRegistry::Instance().ClassOf(*object);
        const bravel::component::TPropertyInfo *property =
            info ? info->FindProperty(path.substr(0, dot)) : nullptr;
        // Web controls keep their font in their styles, unpublished.
        auto *control = dynamic_cast<bravel::controls::TBRControl *>(object);
        if (!property && control && dot != std::string::npos && path.substr(0, dot) == "Font") {
          object = control->Font();
          path.erase(0, dot + 1);
          continue;
        }
        if (!property || !property->Get)
          throw bravel::rtl::Exception("no property: " + line);
        if (dot == std::string::npos) {
          bravel::component::GetPropertyAsText(*object, *property, false, text,
                                               bravel::rtl::TFormatSettings::Invariant());
          break;
        }
        const bravel::component::TValue value = property->Get(*object);
        const auto *owned = std::get_if<bravel::component::TPersistent *>(&value);
        object = owned ? *owned : nullptr;
        path.erase(0, dot + 1);
      }
      if (!object)
        throw bravel::rtl::Exception("no control or object: " + line);
      driver.Facts["prop." + words[1] + "." + words[2]] = text;
    } else if (command == "effect") {
      // effect NAME TRANSFORM [STATE]: the control's transformation of that
      // name; with STATE, while the control shows that run-time state (as
      // the states panel's preview shows it).
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      auto *control =
          designer ? dynamic_cast<bravel::controls::TBRControl *>(designer->DesignRoot()->FindComponent(words.at(1)))
                   : nullptr;
      if (!control)
        throw bravel::rtl::Exception("no control: " + line);
      const std::string shown = control->DisplayState();
      if (words.size() > 3) {
        control->SetDisplayState(words[3]);
        control->RefreshImageEffect();
      }
      bravel::themes::TGraphicTransformation *t =
          control->ImageEffect() ? control->ImageEffect()->FindTransform(words.at(2)) : nullptr;
      std::string text = t ? bravel::themes::gui::TransformationText(*t) : std::string("none");
      if (words.size() > 3) {
        control->SetDisplayState(shown);
        control->RefreshImageEffect();
      }
      std::replace(text.begin(), text.end(), '\n', ';');
      driver.Facts["effect." + words[1] + "." + words[2]] = text;
    } else if (command == "stylename") {
      // stylename NAME: the style the current designer's control refers to.
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      auto *control =
          designer ? dynamic_cast<bravel::controls::TBRControl *>(designer->DesignRoot()->FindComponent(words.at(1)))
                   : nullptr;
      if (!control)
        throw bravel::rtl::Exception("no control: " + line);
      const bravel::controls::TWebControlThemedProperties *themed = control->FindThemedProperties();
      driver.Facts["stylename." + words[1]] = themed ? themed->GetStyleName() : std::string();
    } else if (command == "bandcolor" || command == "setprop") {
      // bandcolor BAND COLOUR: a shown band's colour number (536870911 for
      // none). setprop CONTROL PROPERTY TEXT: a text property of a control.
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer)
        throw bravel::rtl::Exception("no designer: " + line);
      if (command == "bandcolor") {
        bravel::controls::TWebBand *found = nullptr;
        if (bravel::designers::TDocumentBandSet *bands = designer->Bands())
          for (bravel::designers::TDocumentBand *band : bands->ShownBands())
            if (band->Name == words.at(1))
              found = band->Band;
        if (!found)
          throw bravel::rtl::Exception("no band: " + line);
        found->SetColor(int(std::stoll(words.at(2))));
      } else {
        auto *control =
            dynamic_cast<bravel::controls::TBRControl *>(designer->DesignRoot()->FindComponent(words.at(1)));
        const bravel::component::TClassInfo *info =
            control ? bravel::component::TClassRegistry::Instance().ClassOf(*control) : nullptr;
        const bravel::component::TPropertyInfo *property = info ? info->FindProperty(words.at(2)) : nullptr;
        if (!property || !property->Set ||
            (property->Kind != bravel::component::TPropertyKind::pkString &&
             property->Kind != bravel::component::TPropertyKind::pkMethod))
          throw bravel::rtl::Exception("no text property: " + line);
        property->Set(*control, Rest(line, 3));
      }
      designer->SetModified(true);
      designer->Surface().update();
      designer->Surface().View()->update();
    } else if (command == "displaybackground") {
      // The environment's "Display Background" option, as its page sets it.
      shell::EnvironmentOptions().DrawBackground = words.at(1) == "1";
      if (bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner())
        designer->Surface().update();
    } else if (command == "pixel") {
      // pixel FILE X Y: the colour of a picture's pixel as "#rrggbb".
      const QImage picture(QString::fromStdString(words.at(1)));
      const QPoint at(std::stoi(words.at(2)), std::stoi(words.at(3)));
      if (picture.isNull() || !picture.valid(at))
        throw bravel::rtl::Exception("no such pixel: " + line);
      driver.Facts["pixel"] = picture.pixelColor(at).name().toStdString();
      driver.Facts["pixel.size"] = std::to_string(picture.width()) + "," + std::to_string(picture.height());
    } else if (command == "pagesetup") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->PageSettings())
        throw bravel::rtl::Exception("no report designer: " + line);
      designer->EditPageSettings();
    } else if (command == "designerviewshot") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      QApplication::processEvents();
      fs::create_directories(fs::path(words.at(1)).parent_path());
      if (!designer->View()->grab().save(QString::fromStdString(words.at(1)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(1));
    } else if (command == "designerwheel" || command == "viewclick") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      QWidget *view = designer->View();
      if (command == "designerwheel") {
        const auto has = [&words](const char *word) { return std::find(words.begin(), words.end(), word) != words.end(); };
        Qt::KeyboardModifiers mods;
        if (has("shift"))
          mods |= Qt::ShiftModifier;
        if (has("ctrl"))
          mods |= Qt::ControlModifier;
        // To the window under the view's middle (the surface or a control
        // on it), passed on to its parents while none takes it, as the
        // window system's wheel is (a sent one would stop at the first).
        const QPoint at(view->width() / 2, view->height() / 2);
        QWidget *target = view->childAt(at);
        for (QWidget *w = target ? target : view; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
          const QPoint local = w->mapFromGlobal(view->mapToGlobal(at));
          QWheelEvent wheel(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(),
                            QPoint(0, -120 * std::stoi(words.at(1))), Qt::NoButton, mods, Qt::NoScrollPhase, false);
          wheel.ignore();
          QApplication::sendEvent(w, &wheel);
          if (wheel.isAccepted())
            break;
        }
      } else {
        const QPoint at(std::stoi(words.at(1)), std::stoi(words.at(2)));
        QWidget *target = view->childAt(at);
        if (!target)
          target = view;
        const QPoint local = target->mapFrom(view, at);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
        QWidget *grabber = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : target;
        QTest::mouseRelease(grabber, Qt::LeftButton, Qt::NoModifier, grabber->mapFrom(view, at));
      }
      QApplication::processEvents();
    } else if (command == "zoom" || command == "fit" || command == "designershot") {
      bravel::designers::gui::TDesignedFormDesignerFrame *designer = CurrentDesigner();
      if (!designer || !designer->View())
        throw bravel::rtl::Exception("no designer: " + line);
      if (command == "zoom")
        designer->Surface().SetZoomFactor(std::stod(words.at(1)));
      else if (command == "fit")
        designer->Surface().FitToWindow();
      else {
        QApplication::processEvents();
        fs::create_directories(fs::path(words.at(1)).parent_path());
        if (!designer->Surface().grab().save(QString::fromStdString(words.at(1)), "PNG"))
          throw bravel::rtl::Exception("cannot save " + words.at(1));
      }
    } else if (command == "states") {
      shell::TBRControlStatesPanel *panel = shell::FindControlStatesPanel();
      if (!panel)
        throw bravel::rtl::Exception("no Style panel");
      bravel::themes::gui::TControlStatesView &view = panel->View();
      const std::string what = words.at(1);
      if (what == "fire")
        view.FireRebuildTimer();
      else if (what == "define")
        view.DefineButton().click();
      else if (what == "delete")
        view.DeleteState(std::stoi(words.at(2)));
      else if (what == "edit") {
        // states edit N: the N-th row's preview clicked with the mouse.
        const size_t row = size_t(std::stoi(words.at(2)));
        if (row >= view.Rows().size())
          throw bravel::rtl::Exception("no state row " + words[2]);
        QTest::mouseClick(view.Rows()[row]->Preview, Qt::LeftButton);
      }
      else if (what == "remove") {
        view.Confirm = [](const std::string &) { return true; };
        view.RemoveAllStates();
      } else if (what == "debugtext")
        view.DebugMemo().setPlainText(QString::fromStdString(Rest(line, 2)).replace('|', '\n'));
      else if (what == "save")
        view.SaveDebugControl();
      else if (what == "stylename")
        view.StyleCombo().setEditText(QString::fromStdString(Rest(line, 2)));
      else if (what == "add")
        view.SaveButton().click();
      else if (what == "shot") {
        QApplication::processEvents();
        fs::create_directories(fs::path(words.at(2)).parent_path());
        if (!panel->grab().save(QString::fromStdString(words.at(2)), "PNG"))
          throw bravel::rtl::Exception("cannot save " + words.at(2));
      } else
        throw bravel::rtl::Exception("unknown states command: " + line);
    } else if (command == "browsershot") {
      QApplication::processEvents();
      QWidget *window = TopLevelWindow("Bravel Debug Browser");
      if (!window)
        throw bravel::rtl::Exception("no built-in browser window");
      fs::create_directories(fs::path(words.at(1)).parent_path());
      if (!window->grab().save(QString::fromStdString(words.at(1)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(1));
    } else if (command == "screenshot") {
      QApplication::processEvents();
      fs::create_directories(fs::path(words.at(1)).parent_path());
      // "screen": the whole display (under Xvfb), popups such as the
      // completion list included; else the main window alone.
      QPixmap shot;
      if (words.size() > 2 && words[2] == "screen") {
        if (QScreen *screen = QGuiApplication::primaryScreen())
          shot = screen->grabWindow(0);
      } else {
        shot = live->grab();
      }
      if (shot.isNull() || !shot.save(QString::fromStdString(words.at(1)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(1));
    } else if (command == "xclip") {
      // Another program reads the clipboard from the display while this
      // one, its owner, keeps serving it.
      QProcess xclip;
      QEventLoop loop;
      QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
      QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
      QTimer limit;
      limit.setSingleShot(true);
      QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
      xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                            QStringLiteral("clipboard"), QStringLiteral("-t"),
                                            QString::fromStdString(words.at(1))});
      limit.start(30000);
      loop.exec();
      if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
        throw bravel::rtl::Exception("xclip did not finish");
      }
      driver.Facts["xclip"] = xclip.readAllStandardOutput().toStdString();
    } else if (command == "searchpanel") {
      shell::TSearchResultPanel *panel = shell::SearchResultPanel();
      if (!panel)
        throw bravel::rtl::Exception("no search result panel");
      if (words.at(1) == "find") {
        bravel::editor::TEditorSearchSettings settings;
        settings.TextToFind = Rest(line, 2);
        shell::FindInProject(settings);
      } else if (words.at(1) == "open") {
        const int row = std::stoi(words.at(2));
        QTreeWidgetItem *item = panel->SearchResultListView->topLevelItem(row);
        if (!item)
          throw bravel::rtl::Exception("no search row " + words.at(2));
        emit panel->SearchResultListView->itemDoubleClicked(item, 1);
      } else if (words.at(1) == "select") {
        QTreeWidget *view = panel->SearchResultListView;
        view->clearSelection();
        std::stringstream rows(words.at(2));
        for (std::string row; std::getline(rows, row, ',');)
          if (QTreeWidgetItem *item = view->topLevelItem(std::stoi(row)))
            item->setSelected(true);
      } else if (words.at(1) == "save" || words.at(1) == "copy" || words.at(1) == "clear") {
        QAction *action = words.at(1) == "save"   ? panel->SaveAction()
                          : words.at(1) == "copy" ? panel->CopyAction()
                                                  : panel->ClearAction();
        driver.Facts["search.enabled"] = action->isEnabled() ? "1" : "0";
        action->trigger();
      } else {
        throw bravel::rtl::Exception("searchpanel find TEXT | open ROW | select N,... | save | copy | clear");
      }
    } else if (command == "writefile") {
      // "\n" in the text stands for a line break.
      std::string text = Rest(line, 2);
      for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
      fs::create_directories(fs::path(words.at(1)).parent_path());
      std::ofstream(words.at(1), std::ios::binary | std::ios::trunc) << text;
    } else if (command == "removedir") {
      fs::remove_all(Rest(line, 1));
    } else if (command == "welcome") {
      if (!shell::WelcomePageExists())
        throw bravel::rtl::Exception("no welcome page");
      shell::TViewItem *button = nullptr;
      for (int row = 0; row < 3 && !button; ++row)
        button = shell::WelcomePage().View(row)->FindItemByCaption(Rest(line, 1));
      if (!button)
        throw bravel::rtl::Exception("no welcome button " + Rest(line, 1));
      shell::WelcomePage().Activate(*static_cast<shell::TImageItem *>(button));
    } else if (command == "schemeclick" || command == "schemecolor") {
      shell::TColorSchemeForm *document =
          shell::IsColorSchemeDocumentOpen() ? shell::ColorSchemeDocument() : nullptr;
      if (!document)
        throw bravel::rtl::Exception("no colour scheme document");
      bravel::themes::gui::TColorSchemeView *view = document->View();
      if (command == "schemeclick" && words.size() == 2) {
        auto *button = view->findChild<QPushButton *>(QString::fromStdString(words.at(1)));
        if (!button)
          throw bravel::rtl::Exception("no button " + words.at(1));
        button->click();
      } else if (command == "schemecolor") {
        const auto &palette = view->Scheme().Palette();
        const size_t slot = std::stoul(words.at(1)), state = std::stoul(words.at(2));
        if (slot >= palette.size() || state >= palette[slot].States.size())
          throw bravel::rtl::Exception("no swatch " + words.at(1) + " " + words.at(2));
        driver.Facts["scheme.color"] = std::to_string(palette[slot].States[state].Color);
      } else {
        const QPointF at(std::stod(words.at(1)), std::stod(words.at(2)));
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
      }
    } else if (command == "fileexists") {
      driver.Facts["file.exists"] = fs::exists(Rest(line, 1)) ? "1" : "0";
    } else if (command == "projectshot") {
      shell::TProjectMainFrame *frame = ProjectFrame(false);
      QApplication::processEvents();
      fs::create_directories(fs::path(words.at(1)).parent_path());
      if (!frame->grab().save(QString::fromStdString(words.at(1)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(1));
    } else if (command == "thumbnailshot") {
      const int index = shell::ThumbnailsManager().IndexOf(words.at(1));
      const shell::TThumbnailList &list = shell::ThumbnailsManager().LargeList();
      if (index < 0 || size_t(index) >= list.Images.size())
        throw bravel::rtl::Exception("no cached picture: " + line);
      QImage picture(list.Images[size_t(index)].size(), QImage::Format_RGB32);
      picture.fill(Qt::white);
      QPainter painter(&picture);
      painter.drawImage(0, 0, list.Images[size_t(index)]);
      painter.end();
      fs::create_directories(fs::path(words.at(2)).parent_path());
      if (!picture.save(QString::fromStdString(words.at(2)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(2));
    } else if (command == "ribbon" && words.at(1) == "fit") {
      // Every context's every tab: the captions shown cut, and a picture of
      // each tab's ribbon in the folder.
      const std::string folder = words.at(2);
      fs::create_directories(folder);
      std::vector<std::string> contexts = shell::RibbonManager().ContextNames();
      contexts.insert(contexts.begin(), {"NOPROJECT", "Project"});
      std::vector<std::string> cut, compact;
      for (const std::string &context : contexts) {
        shell::RibbonManager().SelectContext(context, "Home");
        QApplication::processEvents();
        for (const std::string &tab : live->Ribbon()->TabCaptions()) {
          shell::RibbonManager().ActivateTab(tab);
          QApplication::processEvents();
          for (const std::string &caption : live->Ribbon()->CutCaptions())
            cut.push_back(context + "/" + tab + ": " + caption);
          if (live->Ribbon()->Compact())
            compact.push_back(context + "/" + tab);
          live->Ribbon()->grab().save(QString::fromStdString(folder + "/" + context + "-" + tab + ".png"), "PNG");
        }
      }
      driver.Facts["ribbon.cut"] = Join(cut, "|");
      driver.Facts["ribbon.compact"] = Join(compact, "|");
      driver.Facts["ribbon.width"] = std::to_string(live->Ribbon()->width());
    } else if (command == "ribbon" && words.at(1) == "shot") {
      QApplication::processEvents();
      fs::create_directories(fs::path(words.at(2)).parent_path());
      if (!live->Ribbon()->grab().save(QString::fromStdString(words.at(2)), "PNG"))
        throw bravel::rtl::Exception("cannot save " + words.at(2));
    } else
      throw bravel::rtl::Exception("unknown command: " + line);
    QApplication::processEvents();
  }
  (void)form;
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  foundation::RecordMainThread();
  // As the program: the built-in browser draws with shared contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t at = 0;
  if (args.size() >= 2 && (args[0] == "--fresh-home" || args[0] == "--home")) {
    if (args[0] == "--fresh-home") {
      fs::remove_all(args[1]);
      fs::create_directories(args[1]);
    }
    setenv("HOME", fs::absolute(args[1]).c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    // A fresh home starts without the welcome page, so that scripts see only
    // the tabs they open; "setup remove \"${BRAVEL_CONFIG_FILE}\"" starts on the
    // program's defaults.
    if (args[0] == "--fresh-home") {
      fs::create_directories(foundation::UserDataFolder());
      auto ini = foundation::OpenXMLIniFile(foundation::ConfigFileName(), "Configuration", false);
      ini->WriteBool("General", "WelcomePage", false);
      ini->WriteFloat("General", "cfgVersion", 1.2);
      ini->UpdateFile();
    }
    at = 2;
  }
  if (args.size() <= at) {
    std::cerr << "usage: bravel_shelldriver [--fresh-home DIR | --home DIR] SCRIPT [OUT.json]\n";
    return 1;
  }
  const std::string script = args[at];
  const std::string out = args.size() > at + 1 ? args[at + 1] : "";
  // The program's own arguments: its name only.
  int qtArgc = 1;
  char *qtArgv[] = {argv[0], nullptr};
  TDriver driver;
  int result = 0;
  try {
    if (RunScript(driver, script, qtArgc, qtArgv) != 0)
      result = 1;
  } catch (const std::exception &e) {
    std::cerr << "error: " << e.what() << "\n";
    result = 1;
  }
  TState last = Snapshot(driver);
  Shutdown(driver);
  if (TStandInEngine::Reporter().joinable())
    TStandInEngine::Reporter().join();
  if (!out.empty())
    WriteJson(last, out);
  return result ? result : driver.Failures;
}
