#ifndef EBS_CLASSID_H
#define EBS_CLASSID_H

#include "ert_Types.h"

class ebs_Object;
class ebs_LibId;
class ebs_BranchId;
class esm_InStream;
class esm_OutStream;

/** (branch << 10) | library index */
typedef int32 ebs_LibType;
/** branch number 0..14 */
typedef int32 ebs_BranchType;
/** library factory: a new object (count 1) of the class with that number */
typedef ebs_Object* ( *ebs_CreateFPtr )( uint32 classIdA );

/** Registered class record: number = (branch << 22) | (library << 12) | class index. */
class ebs_ClassId
{
public:
	ebs_ClassId() : idE( 0 ), nameE( nullptr ), baseNameE( nullptr ), baseE( nullptr ), libraryE( nullptr ) {}
	constexpr ebs_ClassId( uint32 idA, const char* nameA, const char* baseNameA )
		: idE( idA ), nameE( nameA ), baseNameE( baseNameA ), baseE( nullptr ), libraryE( nullptr ) {}

	ebs_ClassId& operator=( const ebs_ClassId& classIdA ) = default;
	ebs_ClassId( const ebs_ClassId& classIdA ) = default;
	ebs_ClassId& operator=( uint32 idA );
	ebs_ClassId& operator=( const char* classNameA );

	bool operator==( const ebs_ClassId& classIdA ) const { return idE == classIdA.idE; }
	bool operator!=( const ebs_ClassId& classIdA ) const { return idE != classIdA.idE; }

	void setNoClass();
	ebs_ClassId& init( const ebs_LibId* libIdPtrA );

	bool isDerivedFrom( const ebs_ClassId& classIdA ) const { return isDerivedFrom( classIdA.idE ); }
	bool isDerivedFrom( uint32 idA ) const;

	ebs_Object* create() const;

	esm_OutStream& write( esm_OutStream& outA ) const;
	esm_InStream& read( esm_InStream& inA );
	static ebs_ClassId detect( esm_InStream& inA );

	uint32 id() const { return idE; }
	const char* name() const { return nameE; }
	const char* baseName() const { return baseNameE; }
	const ebs_ClassId* base() const { return baseE; }
	const ebs_LibId* library() const { return libraryE; }

	uint32 idE;
	const char* nameE;
	const char* baseNameE;
	const ebs_ClassId* baseE;
	const ebs_LibId* libraryE;
};

/** One library record of a branch. */
class ebs_LibId
{
public:
	ebs_LibId( ebs_LibType libTypeA, const char* nameA, const char* tagA );
	virtual ~ebs_LibId() {}
	virtual ebs_LibId& operator=( const ebs_LibId& libIdA );

	ebs_LibId& init( int32 sizeA, const ebs_ClassId* classIdArrA, ebs_CreateFPtr createFPtrA, const ebs_BranchId* branchIdPtrA );
	const ebs_ClassId& libId( const char* nameA ) const;

	ebs_LibType libTypeE;
	const char* nameE;
	const char* tagE;
	int32 sizeE;
	const ebs_ClassId* classIdArrE;
	ebs_CreateFPtr createFPtrE;
	const ebs_BranchId* branchIdPtrE;
};

/** One of the 15 branch records. */
class ebs_BranchId
{
public:
	ebs_BranchId( ebs_BranchType branchTypeA, const char* nameA, const char* tagA );
	virtual ~ebs_BranchId() {}
	virtual ebs_BranchId& operator=( const ebs_BranchId& branchIdA );

	ebs_BranchId& init( int32 sizeA, const ebs_LibId* libIdArrA );
	const ebs_LibId& libId( const char* tagA ) const;
	const ebs_ClassId& classId( const char* classNameA ) const;

	ebs_BranchType branchTypeE;
	const char* nameE;
	const char* tagE;
	int32 sizeE;
	const ebs_LibId* libIdArrE;
};

// lookups
const ebs_ClassId& ebs_classId( const char* classNameA );
const ebs_ClassId& ebs_classId( uint32 idA );
const ebs_ClassId& ebs_classId( uint32 branchA, uint32 libA, uint32 classA );
bool ebs_isClassId( uint32 idA );
bool ebs_isClassName( const char* classNameA, uint32* idPtrA = nullptr );
const ebs_BranchId& ebs_branchId( ebs_BranchType branchTypeA );

// registration
void ebs_branchRegistryInit();
void ebs_registerBranch( ebs_BranchType branchTypeA, const ebs_LibId* libIdArrA, uint32 sizeA );
void ebs_registerKernelBranch();
void vbs_registerVisionBranch();
void ebs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA );
void vbs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA );

/** A creatable class of a library factory. */
struct ebs_ClassCreator
{
	uint32 idE;
	ebs_Object* ( *createE )();
};

template< class T > ebs_Object* ebs_newObject() { return new T(); }

/** The common body of every library factory: the creator whose number matches, else the
 *  "not registred" or "disabled or not implemented" error of the factory named by signatureA.
 *  The creator list ends with an entry whose function is null. */
ebs_Object* ebs_createFromTable( uint32 classIdA, const char* signatureA, bool signedNumberA,
                                 const ebs_ClassId* tableA, int32 sizeA, const ebs_ClassCreator* creatorsA );

/** serialises the library initialisers of all threads (initialisers nest) */
class ebs_InitLock
{
public:
	ebs_InitLock();
	~ebs_InitLock();
	ebs_InitLock( const ebs_InitLock& ) = delete;
	ebs_InitLock& operator=( const ebs_InitLock& ) = delete;
};

#endif
