#ifndef VTK_INIT_H
#define VTK_INIT_H

/** Initialises every vision library once per process, so that each class a model blob may
 *  name can be created; later and concurrent calls return after the first has finished. */
void vtk_init();

#endif
