#ifndef EBS_OBJECTREF_H
#define EBS_OBJECTREF_H

#include "ebs_Object.h"
#include "ebs_String.h"

class ebs_ObjectFRef;

/** Owning reference: holds its own deep copy of an object (or nothing). */
class ebs_ObjectRef
{
public:
	ebs_ObjectRef();
	explicit ebs_ObjectRef( const ebs_ClassId& classIdA );
	ebs_ObjectRef( const ebs_Object& objectA );
	ebs_ObjectRef( const ebs_ObjectRef& refA );
	virtual ~ebs_ObjectRef();
	virtual bool operator==( const ebs_Object& objectA ) const;

	ebs_Object& operator=( const ebs_Object& objectA );
	ebs_ObjectRef& operator=( const ebs_ObjectRef& refA );
	ebs_ObjectRef& operator=( const ebs_ObjectFRef& refA );
	bool operator==( const ebs_ObjectRef& refA ) const;
	bool operator!=( const ebs_ObjectRef& refA ) const { return !operator==( refA ); }

	/** the held object checked against cidA */
	ebs_Object& object( const ebs_ClassId& cidA );
	const ebs_Object& object( const ebs_ClassId& cidA ) const;
	/** the held object without checks (null when empty) */
	ebs_Object* ptr() const { return objectE.ptr(); }
	ebs_Object* operator->() const { return objectE.ptr(); }
	bool isEmpty() const { return objectE.isNull(); }
	void release() { objectE.release(); }
	/** shares the object of the pointer (no copy) */
	void hold( const ebs_ObjectPtr& ptrA ) { objectE = ptrA; }

	const ebs_ClassId& classId() const;
	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );
	void readFile( const char* fileNameA );

private:
	ebs_ObjectPtr objectE;
};

/** Pointer to an object kept in a file of its own, loaded when needed. */
template< class T > class ebs_TmplFileRefPtr
{
public:
	ebs_TmplFileRefPtr() {}
	ebs_TmplFileRefPtr( const ert_TmplPtr< T >& ptrA ) : objectE( ptrA ) {}
	ebs_TmplFileRefPtr( const ebs_TmplFileRefPtr& ptrA ) : fileNameE( ptrA.fileNameE ), objectE( ptrA.objectE ) {}
	virtual ~ebs_TmplFileRefPtr() {}

	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	virtual esm_InStream& read( esm_InStream& inA );
	virtual esm_InStream& load( esm_InStream& inA ) const = 0;
	/** stores the name (slashes normalised) and loads the file */
	virtual void fileName( const char* fileNameA );
	/** loads the named file (searched along ZUL_PATH); a missing file leaves no object */
	virtual void load();

	/** the object, loaded first when needed (null when nothing could be loaded) */
	T* object() const
	{
		if( objectE.isNull() ) const_cast< ebs_TmplFileRefPtr* >( this )->load();
		return objectE.ptr();
	}
	T* heldObject() const { return objectE.ptr(); }
	void hold( const ert_TmplPtr< T >& ptrA ) const { objectE = ptrA; }
	void releaseObject() const { objectE.release(); }

	void setFileName( const char* fileNameA ) { fileNameE = fileNameA; fileNameE.normalizeSlashes(); }
	const ebs_String& fileName() const { return fileNameE; }

	void loadFileRefs()
	{
		if( objectE.isNull() && fileNameE.length() == 0 ) return;
		if( objectE.isNull() ) load();
		fileNameE.clear();
		if( !objectE.isNull() ) objectE->loadFileRefs();
	}

protected:
	ebs_String fileNameE;
	mutable ert_TmplPtr< T > objectE;
};

/** File reference pointer that resolves "./" names against the directory of the reading stream. */
class ebs_ObjectFRPtr : public ebs_TmplFileRefPtr< ebs_Object >
{
public:
	ebs_ObjectFRPtr() {}
	ebs_ObjectFRPtr( const ebs_ObjectPtr& ptrA ) : ebs_TmplFileRefPtr< ebs_Object >( ptrA ) {}
	ebs_ObjectFRPtr( const ebs_ObjectFRPtr& ptrA ) : ebs_TmplFileRefPtr< ebs_Object >( ptrA ) {}
	virtual ~ebs_ObjectFRPtr() {}
	ebs_ObjectFRPtr& operator=( const ebs_ObjectFRPtr& ptrA );

	esm_InStream& load( esm_InStream& inA ) const override;
	void load() override;
	using ebs_TmplFileRefPtr< ebs_Object >::fileName;

	const ebs_String& refDir() const { return refDirE; }
	void refDir( const char* dirA ) { refDirE = dirA; }

private:
	ebs_String refDirE;
};

/** Holder of a file reference: a file name, an object, or both. */
class ebs_ObjectFRef
{
public:
	ebs_ObjectFRef() {}
	ebs_ObjectFRef( const ebs_ObjectFRef& refA ) { operator=( refA ); }
	virtual ~ebs_ObjectFRef() {}
	virtual bool operator==( const ebs_Object& objectA ) const;
	virtual esm_OutStream& write( esm_OutStream& outA ) const;

	ebs_ObjectFRef& operator=( const ebs_Object& objectA );
	ebs_ObjectFRef& operator=( const ebs_ObjectRef& refA );
	ebs_ObjectFRef& operator=( const ebs_ObjectFRef& refA );

	bool isEmpty() const { return ptrE.heldObject() == nullptr && ptrE.fileName().length() == 0; }
	/** an object is held, or the file name (resolved along ZUL_PATH) names a readable file */
	bool isAccessible() const;
	ebs_Object* object() const { return ptrE.object(); }
	const ebs_ObjectFRPtr& filePtr() const { return ptrE; }
	ebs_ObjectFRPtr& filePtr() { return ptrE; }
	void loadFileRefs() { ptrE.loadFileRefs(); }

	const ebs_ClassId& classId() const;
	esm_InStream& read( esm_InStream& inA );

private:
	void readQuotedName( esm_InStream& inA );
	ebs_ObjectFRPtr ptrE;
};

#endif
