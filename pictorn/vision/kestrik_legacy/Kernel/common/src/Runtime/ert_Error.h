#ifndef ERT_ERROR_H
#define ERT_ERROR_H

#include <cstdarg>
#include "ert_Types.h"

/** The exception of the vision library. Its message is "<class name> <text>". */
class ert_Error
{
public:
	ert_Error();
	ert_Error( const ert_Error& errorA );
	[[gnu::format( printf, 2, 3 )]] ert_Error( const char* formatA, ... );
	virtual ~ert_Error();
	virtual ert_Error& operator=( const ert_Error& errorA );
	virtual const char* className() const;

	const char* message() const { return messageE; }
	const char* what() const { return messageE; }

protected:
	/** builds "<className()> <formatted text>" and records it as the last error */
	void vformat( const char* formatA, va_list argsA );

	char* messageE;
};

#define ERT_DECLARE_ERROR( NameA, BaseA ) \
class NameA : public BaseA \
{ \
public: \
	NameA() : BaseA() {} \
	NameA( const NameA& errorA ) : BaseA() { ert_Error::operator=( errorA ); } \
	[[gnu::format( printf, 2, 3 )]] NameA( const char* formatA, ... ) : BaseA() \
	{ \
		va_list argsL; \
		va_start( argsL, formatA ); \
		vformat( formatA, argsL ); \
		va_end( argsL ); \
	} \
	const char* className() const override { return #NameA; } \
	NameA& operator=( const NameA& errorA ) { ert_Error::operator=( errorA ); return *this; } \
	using ert_Error::operator=; \
};

ERT_DECLARE_ERROR( ert_RangeError, ert_Error )
ERT_DECLARE_ERROR( ert_NotImplementedError, ert_Error )

/** copies at most 1023 characters of textA into the last-error text */
void ert_setLastError( const char* textA );

/** the last-error text (empty after an error was destroyed) */
const char* ert_lastError();

#endif
