/*
 * Declares stream handles that can stand wherever an input or output stream is expected and
 * forward to a shared target. A handle gets its target from a counted pointer or creates it from a
 * descriptor on the first data call. The standard channels are such handles, global and unattached
 * until esm_init() has run.
 */
#ifndef ESM_STREAMREF_H
#define ESM_STREAMREF_H

#include "ert_TmplPtr.h"
#include "ert_TmplString.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

/** Counted handle on another input stream; opens a descriptor on first use. */
class esm_InStreamRef : public esm_InStream
{
public:
	/* Marks a handle without a descriptor; the default constructor starts from it, and attached()
	   throws on it if there is no target either. */
	static const int32 NO_FD = 1;

	esm_InStreamRef();
	esm_InStreamRef( const esm_InStreamRef& refA );
	explicit esm_InStreamRef( const ert_TmplPtr< esm_InStream >& targetA );
	virtual ~esm_InStreamRef();

	bool eof() const override;
	uint8 _get() override;
	uint8 _peek() override;
	void _putBack( uint8 byteA ) override;
	int64 _read( void* bufA, int64 sizeA ) override;
	int64 _peek( void* bufA, int64 sizeA ) override;
	bool isOpen() const override;
	esm_InStream& operator=( const esm_InStream& inA ) override;
	esm_InStreamRef& operator=( const esm_InStreamRef& refA );
	int64 seekg( int64 indexA, int32 seekTypeA ) override;
	int64 tellg() const override;
	/* Gives -1 while there is no target. Asking does not open the descriptor, so the answer can
	   change after the first read. */
	int64 remaining() const override { return targetE.isNull() ? -1 : targetE->remaining(); }
	using esm_InStream::_read;
	using esm_InStream::_peek;

	/* Stores the number only. A target that is already attached stays in use, because attached()
	   looks at the descriptor only when the target is null. */
	void setFd( int32 fdA ) { fdE = fdA; }
	esm_InStream* target() const { return targetE.ptr(); }

private:
	esm_InStream& attached( const char* signatureA ) const;

	/* Mutable because const methods such as tellg() may have to open the stream first. */
	mutable ert_TmplPtr< esm_InStream > targetE;
	int32 fdE;
};

/** Counted handle on another output stream; opens a descriptor on first use. */
class esm_OutStreamRef : public esm_OutStream
{
public:
	static const int32 NO_FD = 3;

	esm_OutStreamRef();
	esm_OutStreamRef( const esm_OutStreamRef& refA );
	explicit esm_OutStreamRef( const ert_TmplPtr< esm_OutStream >& targetA );
	virtual ~esm_OutStreamRef();

	int64 sync() override;
	bool _put( uint8 byteA ) override;
	int64 _write( const void* bufA, int64 sizeA ) override;
	int64 _write( const void* bufA, int64 typeSizeA, int64 sizeA ) override;
	bool isOpen() const override;
	esm_OutStream& operator=( const esm_OutStream& outA ) override;
	esm_OutStreamRef& operator=( const esm_OutStreamRef& refA );
	const char* fileName() const override;
	const char* dirName() const override;
	int64 seekp( int64 indexA, int32 seekTypeA ) override;
	int64 tellp() const override;

	void setFd( int32 fdA ) { fdE = fdA; }
	/* May be null, even with a descriptor set, until a data call has opened the stream. The handle
	   keeps its count on the target, so the caller must not delete it. */
	esm_OutStream* target() const { return targetE.ptr(); }

private:
	esm_OutStream& attached( const char* signatureA ) const;

	mutable ert_TmplPtr< esm_OutStream > targetE;
	int32 fdE;
};

/* These specializations are defined in the source file and have to be declared before any use that
   would instantiate the general template. */
template<> ert_TmplPtr< esm_InStream >::ert_TmplPtr( const ert_String& fileA, esm_IOType ioTypeA );
template<> ert_TmplPtr< esm_OutStream >::ert_TmplPtr( const ert_String& fileA, esm_IOType ioTypeA, bool truncateA );

/** the standard channels; they get their descriptors in esm_init() */
extern esm_OutStreamRef esm_stdOut;
extern esm_OutStreamRef esm_stdErr;
extern esm_OutStreamRef esm_stdLog;
extern esm_InStreamRef esm_stdIn;

/** runs ert_init() and gives the standard streams their descriptors (once) */
void esm_init();

#endif
