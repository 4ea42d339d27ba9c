#ifndef VTK_ERROR_H
#define VTK_ERROR_H

/** The exception that leaves the toolkit. It derives from nothing, so handlers of the
 *  library's ert_Error never catch it. Its message is "vtk_Error <text>". */
class vtk_Error
{
public:
	vtk_Error();
	vtk_Error( const vtk_Error& errorA );
	/** the message is the class name, a blank and the printf-formatted text */
	[[gnu::format( printf, 2, 3 )]] explicit vtk_Error( const char* formatA, ... );
	virtual ~vtk_Error();
	virtual vtk_Error& operator=( const vtk_Error& errorA );
	virtual const char* className() const;

	/** the message (null for an error without text) */
	const char* message() const { return messageE; }
	/** the message, never null */
	const char* what() const { return messageE != nullptr ? messageE : ""; }

private:
	char* messageE;
};

#endif
