// Scripted stand-in of the toolkit's initialisation (see scripted_toolkit.h).
#ifndef PICTORN_SCRIPTED_TOOLKIT_VTK_INIT_H_
#define PICTORN_SCRIPTED_TOOLKIT_VTK_INIT_H_

// Initialises the toolkit's libraries once per process; later calls do nothing.
void vtk_init();

#endif  // PICTORN_SCRIPTED_TOOLKIT_VTK_INIT_H_
