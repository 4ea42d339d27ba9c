#ifndef EBS_OBJECT_H
#define EBS_OBJECT_H

#include "ert_RefCounter.h"
#include "ert_TmplArr.h"
#include "ert_TmplPtr.h"
#include "ert_TmplString.h"
#include "ebs_ClassId.h"
#include "esm_IOType.h"

#include <type_traits>

class esm_InStream;
class esm_OutStream;
class ebs_String;
class ebs_ObjectPtr;

/** Root of every serialisable class of the vision library. */
class ebs_Object : public virtual ert_RefCounter
{
public:
	ebs_Object() {}
	ebs_Object( const ebs_Object& ) : ert_RefCounter() {}
	virtual ~ebs_Object();

	virtual ebs_Object& operator=( const ebs_Object& objectA );
	virtual bool operator==( const ebs_Object& objectA ) const;
	virtual const ebs_ClassId& classId() const;
	/** writes the object header (the class id) */
	virtual esm_OutStream& write( esm_OutStream& outA ) const;
	/** reads and checks the object header */
	virtual esm_InStream& read( esm_InStream& inA );
	virtual void copy( const ebs_Object& objectA );
	virtual void loadFileRefs();
	virtual void clear();
	virtual void freeWorkMemory();
	virtual ebs_ObjectPtr clone() const;

	bool operator!=( const ebs_Object& objectA ) const { return !operator==( objectA ); }
	bool isKindOf( const ebs_ClassId& cidA ) const;
	void writeFile( const ert_String& fileNameA, esm_IOType ioTypeA ) const;
	void readFile( const ert_String& fileNameA );
	void toByteArr( ert_TmplArr< uint8 >& arrA, esm_IOType ioTypeA ) const;
	void toString( ert_String& strA ) const;
	void fromString( const ert_String& strA );
};

/** Two objects of one derived class compare through the virtual comparison.
 *  An exact match for both operands, so that the comparison with the operands
 *  swapped is no rival to it. */
template< class T >
	requires( std::is_base_of_v< ebs_Object, T > && !std::is_same_v< T, ebs_Object > )
bool operator==( const T& aA, const T& bA )
{
	return aA.operator==( static_cast< const ebs_Object& >( bA ) );
}

/** Counted pointer to an object, with creation by class id. */
class ebs_ObjectPtr : public ert_TmplPtr< ebs_Object >
{
public:
	ebs_ObjectPtr() {}
	ebs_ObjectPtr( ebs_Object* objectA ) : ert_TmplPtr< ebs_Object >( objectA ) {}
	ebs_ObjectPtr( const ebs_ObjectPtr& ptrA ) : ert_TmplPtr< ebs_Object >( ptrA ) {}
	ebs_ObjectPtr( const ert_TmplPtr< ebs_Object >& ptrA ) : ert_TmplPtr< ebs_Object >( ptrA ) {}
	virtual ~ebs_ObjectPtr() {}
	ebs_ObjectPtr& operator=( const ebs_ObjectPtr& ptrA ) { assign( ptrA.ptr() ); return *this; }
	ebs_ObjectPtr& operator=( ebs_Object* objectA ) { assign( objectA ); return *this; }

	/** holds a new object of that class (hand-over rule) */
	ebs_ObjectPtr& create( const ebs_ClassId& classIdA );
};

/** "cannot convert class" error of an assignment from any object */
[[noreturn]] void ebs_throwCannotConvert( const char* signatureA, const ebs_Object& fromA, const ebs_ClassId& toA );

/** the registered record of the class ebs_Object */
const ebs_ClassId& ebs_objectClassId();

// version framing in front of class data: 100 x the decimal version
void ebs_writeVersion( esm_OutStream& outA, const ebs_ClassId& cidA, int32 versionA, bool noLabelA = false );
int32 ebs_version( esm_InStream& inA, const ebs_ClassId& cidA, int32 versionA, bool noLabelA = false );

#endif
