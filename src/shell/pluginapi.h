#pragma once

/*
 * Plug-in windows of the table-driven menu.
 *
 * A plug-in is a shared library in the folder "dll" under the program
 * folder; a menu row of `sampleright` names it in `class_name` ("demo"
 * finds dll/demo, dll/demo.so or dll/libdemo.so). When the row's item is
 * chosen and the rights check passes, the program loads the library and
 * calls, when the library exports them (C linkage, looked up by name):
 *
 *   void GetChildForm(void *owner, const char *formName, void **window);
 *       owner     the main window, a QWidget *;
 *       formName  the window's Name (`sampleright`.`form_name`), UTF-8;
 *       window    a cell for the window the plug-in made.
 *     The plug-in creates its window (a QWidget, with no parent or with
 *     the owner as parent), gives it the Name as objectName and stores it
 *     in *window. The program then shows it as a child window of the main
 *     window, so that the window limit, the one-instance check and the
 *     window bar find it. A plug-in that shows its window itself leaves
 *     *window null.
 *
 *   void dll_ButtonClose(void **cell);
 *       called right after GetChildForm with the address of a
 *       pointer-sized cell of the main window, which the program never
 *       reads; a plug-in may keep its own state there.
 *
 * Either function may be missing; a missing one is skipped. A library that
 * cannot be found or loaded opens nothing and shows no message. Libraries
 * stay loaded until the program ends.
 *
 * Plug-ins must be built against the same Qt major version as the program.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*QueltGetChildFormFn)(void *owner, const char *formName, void **window);
typedef void (*QueltButtonCloseFn)(void **cell);

#ifdef __cplusplus
}
#endif
