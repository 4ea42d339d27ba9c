/*
 * Maintains the registry that maps class numbers and class names to static records, and through
 * them to object factories. Branch records point to library tables, library records to the class
 * array and factory passed in at registration, and class records back to their library and base
 * class. Registration runs under one recursive lock and links the branch before the library, since
 * resolving base classes already uses the lookups. Numbers are resolved by direct indexing, names
 * by their first three letters and a search in one library. Writing, reading and detecting class
 * headers in streams builds on these lookups, which take no lock themselves.
 */
#include "ebs_ClassId.h"

#include <cstring>
#include <mutex>
#include "ert_Error.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

namespace
{
	// The position in this table is the branch number, as ebs_branchRegistryInit() verifies, and
	// the tag letter is compared with the first letter of a class name. Entries start without a
	// library table, so lookups in a branch find nothing until ebs_registerBranch() has linked
	// one.
	ebs_BranchId branchTableG[ 15 ] =
	{
		ebs_BranchId( 0, "kernel", "e" ), ebs_BranchId( 1, "vision", "v" ), ebs_BranchId( 2, "b-branch", "b" ),
		ebs_BranchId( 3, "a-branch", "a" ), ebs_BranchId( 4, "c-branch", "c" ), ebs_BranchId( 5, "d-branch", "d" ),
		ebs_BranchId( 6, "u-branch", "u" ), ebs_BranchId( 7, "p-branch", "p" ), ebs_BranchId( 8, "x-branch", "x" ),
		ebs_BranchId( 9, "h-branch", "h" ), ebs_BranchId( 10, "s-branch", "s" ), ebs_BranchId( 11, "t-branch", "t" ),
		ebs_BranchId( 12, "n-branch", "n" ), ebs_BranchId( 13, "i-branch", "i" ), ebs_BranchId( 14, "o-branch", "o" )
	};

	// Indexed by the low 10 bits of the library type; in branch 0 type and index are the same
	// number. The tag holds the second and third letters of the class names, so "ebs_Time" leads
	// to branch "e" and then to tag "bs" at position 0.
	ebs_LibId kernelLibTableG[ 32 ] =
	{
		ebs_LibId( 0, "ebs", "bs" ), ebs_LibId( 1, "ets", "ts" ), ebs_LibId( 2, "egr", "gr" ), ebs_LibId( 3, "ege", "ge" ),
		ebs_LibId( 4, "eim", "im" ), ebs_LibId( 5, "eap", "ap" ), ebs_LibId( 6, "eit", "it" ), ebs_LibId( 7, "egp", "gp" ),
		ebs_LibId( 8, "euc", "uc" ), ebs_LibId( 9, "ecm", "cm" ), ebs_LibId( 10, "egm", "gm" ), ebs_LibId( 11, "epi", "pi" ),
		ebs_LibId( 12, "est", "st" ), ebs_LibId( 13, "enn", "nn" ), ebs_LibId( 14, "ean", "an" ), ebs_LibId( 15, "eem", "em" ),
		ebs_LibId( 16, "eui", "ui" ), ebs_LibId( 17, "ems", "ms" ), ebs_LibId( 18, "ehc", "hc" ), ebs_LibId( 19, "egu", "gu" ),
		ebs_LibId( 20, "emc", "mc" ), ebs_LibId( 21, "evc", "vc" ), ebs_LibId( 22, "egc", "gc" ), ebs_LibId( 23, "esa", "sa" ),
		ebs_LibId( 24, "eov", "ov" ), ebs_LibId( 25, "efg", "fg" ), ebs_LibId( 26, "eau", "au" ), ebs_LibId( 27, "eai", "ai" ),
		ebs_LibId( 28, "ezp", "zp" ), ebs_LibId( 29, "evs", "vs" ), ebs_LibId( 30, "eva", "va" ), ebs_LibId( 31, "erf", "rf" )
	};

	// Types here are ( 1 << 10 ) | position: 1024 is entry 0 and 1074 is entry 50. A library added
	// at the end takes the next number, and the size 51 has to change here and in both vision
	// registration functions.
	ebs_LibId visionLibTableG[ 51 ] =
	{
		ebs_LibId( 1024, "vbs", "bs" ), ebs_LibId( 1025, "vfr", "fr" ), ebs_LibId( 1026, "vtk", "tk" ), ebs_LibId( 1027, "vte", "te" ),
		ebs_LibId( 1028, "vtt", "tt" ), ebs_LibId( 1029, "vft", "ft" ), ebs_LibId( 1030, "vap", "ap" ), ebs_LibId( 1031, "vke", "ke" ),
		ebs_LibId( 1032, "vca", "ca" ), ebs_LibId( 1033, "vcu", "cu" ), ebs_LibId( 1034, "vse", "se" ), ebs_LibId( 1035, "vst", "st" ),
		ebs_LibId( 1036, "vge", "ge" ), ebs_LibId( 1037, "vsr", "sr" ), ebs_LibId( 1038, "vsd", "sd" ), ebs_LibId( 1039, "vsc", "sc" ),
		ebs_LibId( 1040, "vcb", "cb" ), ebs_LibId( 1041, "vre", "re" ), ebs_LibId( 1042, "vsa", "sa" ), ebs_LibId( 1043, "vfs", "fs" ),
		ebs_LibId( 1044, "vfx", "fx" ), ebs_LibId( 1045, "vfh", "fh" ), ebs_LibId( 1046, "vbf", "bf" ), ebs_LibId( 1047, "vbe", "be" ),
		ebs_LibId( 1048, "voc", "oc" ), ebs_LibId( 1049, "vfd", "fd" ), ebs_LibId( 1050, "vsi", "si" ), ebs_LibId( 1051, "vrd", "rd" ),
		ebs_LibId( 1052, "vpf", "pf" ), ebs_LibId( 1053, "vpe", "pe" ), ebs_LibId( 1054, "vtn", "tn" ), ebs_LibId( 1055, "vde", "de" ),
		ebs_LibId( 1056, "vpr", "pr" ), ebs_LibId( 1057, "vlm", "lm" ), ebs_LibId( 1058, "vpc", "pc" ), ebs_LibId( 1059, "vqc", "qc" ),
		ebs_LibId( 1060, "vgc", "gc" ), ebs_LibId( 1061, "vlf", "lf" ), ebs_LibId( 1062, "vcs", "cs" ), ebs_LibId( 1063, "vcf", "cf" ),
		ebs_LibId( 1064, "vfv", "fv" ), ebs_LibId( 1065, "vtr", "tr" ), ebs_LibId( 1066, "vcl", "cl" ), ebs_LibId( 1067, "vpt", "pt" ),
		ebs_LibId( 1068, "vop", "op" ), ebs_LibId( 1069, "vpi", "pi" ), ebs_LibId( 1070, "vcv", "cv" ), ebs_LibId( 1071, "vtp", "tp" ),
		ebs_LibId( 1072, "vmm", "mm" ), ebs_LibId( 1073, "vcr", "cr" ), ebs_LibId( 1074, "vin", "in" )
	};

	// These flags are set before the work they guard, so a step that throws is not repeated by a
	// later call.
	bool branchCheckDoneG = false;
	bool kernelBranchDoneG = false;
	bool visionBranchDoneG = false;

	// The mutex is a function-local static, so it is constructed on first use even if that happens
	// during static initialisation. It is recursive because ebs_registerLib() holds it while the
	// branch registration takes it again.
	std::recursive_mutex& ebs_initMutex()
	{
		static std::recursive_mutex mutexL;
		return mutexL;
	}

	/** record by number inside the registered tables, or null */
	const ebs_ClassId* ebs_findClassId( uint32 branchA, uint32 libA, uint32 classA )
	{
		// The checks run from the outer table inwards, each one making the next array access
		// valid. An unregistered branch or library has a null array pointer and ends the search
		// with null.
		if( branchA > 14 ) return nullptr;
		const ebs_BranchId& branchL = branchTableG[ branchA ];
		if( branchL.libIdArrE == nullptr || libA >= uint32( branchL.sizeE ) ) return nullptr;
		const ebs_LibId& libL = branchL.libIdArrE[ libA ];
		if( libL.classIdArrE == nullptr || classA >= uint32( libL.sizeE ) ) return nullptr;
		return &libL.classIdArrE[ classA ];
	}

	const ebs_ClassId* ebs_findClassId( uint32 idA )
	{
		// Splits the packed number into 10 bits of branch, 10 bits of library and 12 bits of
		// class. For 0x40100A this gives 1, 1 and 10: the class at position 10 of library type
		// 1025.
		return ebs_findClassId( idA >> 22, ( idA >> 12 ) & 0x3FF, idA & 0xFFF );
	}

	/** the branch, library and record of a class name, or null (never throws) */
	const ebs_ClassId* ebs_findClassName( const char* classNameA )
	{
		if( classNameA == nullptr || classNameA[ 0 ] == 0 ) return nullptr;
		const ebs_BranchId* branchL = nullptr;
		// No two branch tags are equal, so the first hit decides.
		for( const ebs_BranchId& bL : branchTableG )
			if( bL.tagE[ 0 ] == classNameA[ 0 ] ) { branchL = &bL; break; }
		// A name of one letter ends here, which also keeps the access to classNameA[ 2 ] below
		// from passing the terminator.
		if( branchL == nullptr || branchL->libIdArrE == nullptr || classNameA[ 1 ] == 0 ) return nullptr;
		for( int32 iL = 0; iL < branchL->sizeE; iL++ )
		{
			const ebs_LibId& libL = branchL->libIdArrE[ iL ];
			if( libL.tagE[ 0 ] == classNameA[ 1 ] && libL.tagE[ 1 ] == classNameA[ 2 ] )
			{
				// A library that is not registered yet has size 0, so its classes are reported as
				// unknown without touching the null array.
				for( int32 kL = 0; kL < libL.sizeE; kL++ )
					if( strcmp( libL.classIdArrE[ kL ].nameE, classNameA ) == 0 ) return &libL.classIdArrE[ kL ];
				// Neither library table above repeats a tag, so once the tag has matched there is
				// no point in searching further libraries.
				return nullptr;
			}
		}
		return nullptr;
	}

	// Common body of ebs_registerLib() and vbs_registerLib(), which hold the lock while calling
	// it.
	void ebs_registerLibIn( ebs_LibId* tableA, int32 tableSizeA, ebs_BranchType branchA, ebs_LibType libTypeA,
	                        ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA )
	{
		int32 indexL = libTypeA & 0x3FF;
		// The branch has to be linked first, because initialising the class records looks up their
		// base classes by name, and that search reaches this library through its branch record.
		if( branchA == 0 ) ebs_registerKernelBranch();
		else vbs_registerVisionBranch();
		// The range test uses the position, not the full type: 1074 gives 50 and fits the vision
		// table, 1075 gives 51 and throws.
		if( indexL >= tableSizeA )
		{
			if( branchA == 0 )
				throw ert_Error( "void ebs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA ): lib index number '%i' is out of range [0, %i]",
				                 indexL, tableSizeA - 1 );
			throw ert_Error( "void vbs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA ): lib index number '%u' is out of range [0, %u]",
			                 uint32( indexL ), uint32( tableSizeA - 1 ) );
		}
		tableA[ indexL ].init( sizeA, classIdArrA, createFPtrA, &ebs_branchId( branchA ) );
	}
}

// ---------------------------------------------------------------- class id records

ebs_ClassId& ebs_ClassId::operator=( uint32 idA )
{
	*this = ebs_classId( idA );
	// The whole table record is copied, including the base and library links, so the copy can
	// create objects and test derivation as well. An unknown number throws in ebs_classId() before
	// anything is changed.
	return *this;
}

ebs_ClassId& ebs_ClassId::operator=( const char* classNameA )
{
	*this = ebs_classId( classNameA );
	return *this;
}

// Yields a record with number 0 and no links: create() throws on it, and isDerivedFrom() holds for
// number 0 alone.
void ebs_ClassId::setNoClass()
{
	idE = 0;
	nameE = "ebs_NoClass";
	baseNameE = nullptr;
	baseE = nullptr;
	libraryE = nullptr;
}

// Links a static record to its library and resolves the base class name to a record. The base has
// to be findable at this moment, so its library must be registered already or be the one now being
// registered.
ebs_ClassId& ebs_ClassId::init( const ebs_LibId* libIdPtrA )
{
	// A set library link marks a record that has been initialised.
	if( libraryE != nullptr )
		throw ert_Error( "ebs_ClassId& ebs_ClassId::init( const ebs_LibId* libIdPtrA ): attempt to initialize class '%s' twice", nameE );
	libraryE = libIdPtrA;
	const char* baseL = baseNameE == nullptr ? "" : baseNameE;
	// ebs_isClassName() rejects the record at position 0, so a base such as "ebs_NoClass" falls
	// through to the last test: 11 characters with "NoClass" from the fifth on, whatever the
	// prefix. Such a class has no base record.
	if( ebs_isClassName( baseL, nullptr ) ) baseE = &ebs_classId( baseL );
	else if( baseL[ 0 ] == 0 ) baseE = nullptr;
	else if( strlen( baseL ) == 11 && strcmp( baseL + 4, "NoClass" ) == 0 ) baseE = nullptr;
	else
		throw ert_Error( "ebs_ClassId& ebs_ClassId::init( const ebs_LibId* libIdPtrA ): attempt to initialize class '%s': could not find base class '%s'",
		                 nameE, baseL );
	return *this;
}

// Starts with the record itself, so a class counts as derived from itself. From ebs_ObjectSSetTest
// the walk passes ebs_Test and ebs_Object and ends there, as ebs_Object has a null base link.
bool ebs_ClassId::isDerivedFrom( uint32 idA ) const
{
	for( const ebs_ClassId* cL = this; cL != nullptr; cL = cL->baseE )
		if( cL->idE == idA ) return true;
	return false;
}

ebs_Object* ebs_ClassId::create() const
{
	// Records that were not linked by init(), such as one set by setNoClass(), have no library and
	// are caught here. The factory is given the full number, not the position in the class array.
	if( libraryE == nullptr || libraryE->createFPtrE == nullptr )
		throw ert_Error( "ebs_Object* ebs_ClassId::create() const: class '%s' is not registered", nameE == nullptr ? "" : nameE );
	return libraryE->createFPtrE( idE );
}

// Text form is the name and a blank, so that it can be read back as one token. Binary form is a
// zero byte, the low byte of the stream type and the number; the zero distinguishes it from the
// form with four int16 values that read() also accepts.
esm_OutStream& ebs_ClassId::write( esm_OutStream& outA ) const
{
	if( outA.isText() )
	{
		outA.write( nameE );
		outA.write( " " );
	}
	else
	{
		outA.write( uint8( 0 ) );
		outA.write( uint8( outA.ioType() & 0xFF ) );
		outA.write( idE );
	}
	return outA;
}

// Consumes the header and replaces this record by the registered one. In contrast to detect(), a
// header that cannot be resolved is an error.
esm_InStream& ebs_ClassId::read( esm_InStream& inA )
{
	if( inA.isText() )
	{
		char bufL[ 1024 ];
		inA.skipWhiteAndComments();
		inA.readToken( bufL, 1024, " \t\r\n" );
		*this = ebs_classId( bufL );
		return inA;
	}
	uint8 tagL = 0;
	inA.read( tagL );
	const ebs_ClassId* foundL = nullptr;
	if( tagL == 0 )
	{
		// The type byte is read to get past it and is not evaluated.
		uint8 typeL = 0;
		uint32 idL = 0;
		inA.read( typeL );
		inA.read( idL );
		foundL = ebs_findClassId( idL );
		// Number 0 does have a record once the basic library is registered, but it names no class
		// and is treated as not found.
		if( foundL != nullptr && foundL->idE == 0 ) foundL = nullptr;
	}
	else if( tagL <= 3 )
	{
		// Branch, library and class are the first, third and fourth value; the second is skipped.
		// Negative values are sorted out before the conversion to unsigned.
		int16 partL[ 4 ];
		for( int16& pL : partL ) inA.read( pL );
		if( partL[ 0 ] >= 0 && partL[ 2 ] >= 0 && partL[ 3 ] >= 0 )
			foundL = ebs_findClassId( uint32( partL[ 0 ] ), uint32( partL[ 2 ] ), uint32( partL[ 3 ] ) );
	}
	else
	{
		throw ert_Error( "esm_InStream& ebs_ClassId::read( esm_InStream& inA ): binary detection failed" );
	}
	if( foundL == nullptr )
		throw ert_Error( "esm_InStream& ebs_ClassId::read( esm_InStream& inA ): binary detection failed (invalid id value)" );
	*this = *foundL;
	return inA;
}

// Reports which class header comes next and leaves it in the stream, so that the caller can still
// read it. Without a recognisable header the result is the "no class" record instead of an
// exception. In text mode leading white space and comments are passed over for good.
ebs_ClassId ebs_ClassId::detect( esm_InStream& inA )
{
	ebs_ClassId resultL;
	resultL.setNoClass();
	if( inA.isText() )
	{
		char bufL[ 1024 ];
		inA.skipWhiteAndComments();
		inA.peekToken( bufL, 1024, " \t\r\n" );
		const ebs_ClassId* foundL = ebs_findClassName( bufL );
		if( foundL != nullptr && ( foundL->idE & 0xFFF ) != 0 ) resultL = *foundL;
		return resultL;
	}
	if( inA.eof() ) return resultL;
	// The bytes taken with get() go back in reverse order below, first typeL and then tagL, which
	// restores the stream position.
	uint8 tagL = inA.get();
	if( tagL == 0 )
	{
		if( !inA.eof() )
		{
			uint8 typeL = inA.get();
			uint32 idL = 0;
			if( inA._peek( &idL, 4 ) == 4 && ebs_isClassId( idL ) ) resultL = ebs_classId( idL );
			inA.putBack( typeL );
		}
	}
	else
	{
		int16 partL[ 4 ];
		if( inA._peek( partL, 8 ) == 8 )
		{
			// Packs the values as in a class number: 1, any second value, 1 and 10 give 0x40100A.
			// A class value of -1 is sign-extended and fills the branch bits too, giving branch
			// 1023, which the lookup rejects.
			uint32 idL = ( uint32( int32( partL[ 0 ] ) ) << 22 ) | ( uint32( int32( partL[ 2 ] ) ) << 12 ) | uint32( int32( partL[ 3 ] ) );
			if( ebs_isClassId( idL ) ) resultL = ebs_classId( idL );
		}
	}
	inA.putBack( tagL );
	return resultL;
}

// ---------------------------------------------------------------- library and branch records

ebs_LibId::ebs_LibId( ebs_LibType libTypeA, const char* nameA, const char* tagA )
	: libTypeE( libTypeA ), nameE( nameA ), tagE( tagA ), sizeE( 0 ), classIdArrE( nullptr ), createFPtrE( nullptr ), branchIdPtrE( nullptr )
{
}

ebs_LibId& ebs_LibId::operator=( const ebs_LibId& libIdA )
{
	libTypeE = libIdA.libTypeE;
	nameE = libIdA.nameE;
	tagE = libIdA.tagE;
	sizeE = libIdA.sizeE;
	classIdArrE = libIdA.classIdArrE;
	createFPtrE = libIdA.createFPtrE;
	branchIdPtrE = libIdA.branchIdPtrE;
	return *this;
}

ebs_LibId& ebs_LibId::init( int32 sizeA, const ebs_ClassId* classIdArrA, ebs_CreateFPtr createFPtrA, const ebs_BranchId* branchIdPtrA )
{
	// A set branch link marks a library that has been registered.
	if( branchIdPtrE != nullptr )
		throw ert_Error( "ebs_LibId& ebs_LibId::init( int32 sizeA, const ebs_ClassId* classIdArrA, ebs_CreateFPtr createFPtrA, const ebs_BranchId* branchIdPtrA ): attempt to initialize library '%s' in branch '%s' twice",
		                 nameE, branchIdPtrE->nameE );
	// These fields must be set before the class records are linked below, because the search for a
	// base class in this same library uses sizeE and classIdArrE.
	createFPtrE = createFPtrA;
	sizeE = sizeA;
	classIdArrE = classIdArrA;
	branchIdPtrE = branchIdPtrA;
	for( int32 iL = 0; iL < sizeA; iL++ )
	{
		// The lookup by number uses the low 12 bits as array position, so a misplaced record would
		// be returned for the wrong class. The class with number 0x21, for instance, has to stand
		// at position 33.
		if( int32( classIdArrA[ iL ].idE & 0xFFF ) != iL )
			throw ert_Error( "ebs_LibId& ebs_LibId::init( int32 sizeA, const ebs_ClassId* classIdArrA, ebs_CreateFPtr createFPtrA, const ebs_BranchId* branchIdPtrA ): \ninitializing library '%s' in branch '%s':\nmasked class id number '%i' of class '%s' and class registration position '%i' does not match",
			                 nameE, branchIdPtrA == nullptr ? "" : branchIdPtrA->nameE, int32( classIdArrA[ iL ].idE & 0xFFF ), classIdArrA[ iL ].nameE, iL );
	}
	// the tables are static records whose links are filled in here, once
	ebs_ClassId* arrL = const_cast< ebs_ClassId* >( classIdArrA );
	// A base may stand behind the classes derived from it, as ebs_ObjectCollection ( 0x21 ) does
	// behind ebs_ObjectList ( 0x15 ). This works because finding it needs its name and number
	// alone, and baseE points into the table, where its own links are filled in later.
	for( int32 iL = 0; iL < sizeA; iL++ ) arrL[ iL ].init( this );
	return *this;
}

const ebs_ClassId& ebs_LibId::libId( const char* nameA ) const
{
	for( int32 iL = 0; iL < sizeE; iL++ )
		if( strcmp( classIdArrE[ iL ].nameE, nameA ) == 0 ) return classIdArrE[ iL ];
	throw ert_Error( "const ebs_ClassId& ebs_LibId::libId( const char* nameA ) const: could not find class '%s' in library '%s'", nameA, nameE );
}

ebs_BranchId::ebs_BranchId( ebs_BranchType branchTypeA, const char* nameA, const char* tagA )
	: branchTypeE( branchTypeA ), nameE( nameA ), tagE( tagA ), sizeE( 0 ), libIdArrE( nullptr )
{
}

ebs_BranchId& ebs_BranchId::operator=( const ebs_BranchId& branchIdA )
{
	branchTypeE = branchIdA.branchTypeE;
	nameE = branchIdA.nameE;
	tagE = branchIdA.tagE;
	sizeE = branchIdA.sizeE;
	libIdArrE = branchIdA.libIdArrE;
	return *this;
}

ebs_BranchId& ebs_BranchId::init( int32 sizeA, const ebs_LibId* libIdArrA )
{
	if( libIdArrE != nullptr )
		throw ert_Error( "ebs_BranchId& ebs_BranchId::init( int32 sizeA, const ebs_LibId* libIdArrA ): attempt to register branch '%s' twice", nameE );
	sizeE = sizeA;
	libIdArrE = libIdArrA;
	for( int32 iL = 0; iL < sizeA; iL++ )
	{
		// Same rule as for classes, with the low 10 bits: type 1036 has to stand at position 12.
		if( ( libIdArrA[ iL ].libTypeE & 0x3FF ) != iL )
			throw ert_Error( "ebs_BranchId& ebs_BranchId::init( int32 sizeA, const ebs_LibId* libIdArrA ): initializing branch '%s':\nmasked library id number '%i' of library '%s' and library registration position '%i' does not match",
			                 nameE, libIdArrA[ iL ].libTypeE & 0x3FF, libIdArrA[ iL ].nameE, iL );
	}
	return *this;
}

const ebs_LibId& ebs_BranchId::libId( const char* tagA ) const
{
	// Two letters and a terminator, so that the error message can print the tag. Further
	// characters of tagA are ignored, which lets classId() pass the rest of a class name.
	char tagL[ 3 ] = { 0, 0, 0 };
	if( tagA != nullptr && tagA[ 0 ] != 0 )
	{
		tagL[ 0 ] = tagA[ 0 ];
		tagL[ 1 ] = tagA[ 1 ];
	}
	for( int32 iL = 0; iL < sizeE && libIdArrE != nullptr; iL++ )
		if( libIdArrE[ iL ].tagE[ 0 ] == tagL[ 0 ] && libIdArrE[ iL ].tagE[ 1 ] == tagL[ 1 ] ) return libIdArrE[ iL ];
	throw ert_Error( "const ebs_LibId& ebs_BranchId::libId( const char* tagA ) const: could not find libary with tag '%s' in branch '%s'", tagL, nameE );
}

const ebs_ClassId& ebs_BranchId::classId( const char* classNameA ) const
{
	// Steps over the branch letter: "ebs_Time" is passed on as "bs_Time", of which libId() uses
	// "bs". An empty name is not advanced, since that would step past its terminator.
	const char* tagL = classNameA[ 0 ] == 0 ? classNameA : classNameA + 1;
	return libId( tagL ).libId( classNameA );
}

// ---------------------------------------------------------------- lookups

const ebs_ClassId& ebs_classId( const char* classNameA )
{
	// A null name is treated like an empty one: the loop matches no branch and the function
	// throws.
	if( classNameA == nullptr ) classNameA = "";
	for( const ebs_BranchId& branchL : branchTableG )
		if( classNameA[ 0 ] != 0 && branchL.tagE[ 0 ] == classNameA[ 0 ] ) return branchL.classId( classNameA );
	throw ert_Error( "const ebs_ClassId& ebs_classId( const char* classNameA ): could not find branch of class name %s", classNameA );
}

const ebs_ClassId& ebs_classId( uint32 idA )
{
	// Position 0 of a library is accepted here, although ebs_isClassId() answers false for it.
	const ebs_ClassId* foundL = ebs_findClassId( idA );
	if( foundL == nullptr )
		throw ert_Error( "const ebs_ClassId& ebs_classId( uint32 idA ): class id number '0x%X' is outside the registered class tables", idA );
	return *foundL;
}

const ebs_ClassId& ebs_classId( uint32 branchA, uint32 libA, uint32 classA )
{
	const ebs_ClassId* foundL = ebs_findClassId( branchA, libA, classA );
	if( foundL == nullptr )
		throw ert_Error( "const ebs_ClassId& ebs_classId( uint32 branchA, uint32 libA, uint32 classA ): class '%u, %u, %u' is outside the registered class tables",
		                 branchA, libA, classA );
	return *foundL;
}

bool ebs_isClassId( uint32 idA )
{
	return ( idA & 0xFFF ) != 0 && ebs_findClassId( idA ) != nullptr;
}

bool ebs_isClassName( const char* classNameA, uint32* idPtrA )
{
	const ebs_ClassId* foundL = ebs_findClassName( classNameA );
	if( foundL == nullptr || ( foundL->idE & 0xFFF ) == 0 ) return false;
	// The output is written on success alone, so the caller's value survives an unknown name.
	if( idPtrA != nullptr ) *idPtrA = foundL->idE;
	return true;
}

const ebs_BranchId& ebs_branchId( ebs_BranchType branchTypeA )
{
	if( branchTypeA < 0 || branchTypeA > 14 )
		throw ert_Error( "const ebs_BranchId& ebs_branchId( ebs_BranchType branchTypeA ): branch type number '%i' is out of range [0, %i]", branchTypeA, 14 );
	return branchTableG[ branchTypeA ];
}

// ---------------------------------------------------------------- registration

void ebs_branchRegistryInit()
{
	// Branch lookups index the table directly with the branch number, so number and position must
	// agree before the first library table is linked.
	if( branchCheckDoneG ) return;
	branchCheckDoneG = true;
	for( int32 iL = 0; iL < 15; iL++ )
		if( branchTableG[ iL ].branchTypeE != iL )
			throw ert_Error( "ebs_branchRegistryInit(): branch id number '%i' and branch registration position '%i' does not match", branchTableG[ iL ].branchTypeE, iL );
}

void ebs_registerBranch( ebs_BranchType branchTypeA, const ebs_LibId* libIdArrA, uint32 sizeA )
{
	ebs_branchRegistryInit();
	if( branchTypeA < 0 || branchTypeA > 14 )
		throw ert_Error( "void ebs_registerBranch( ebs_BranchType branchTypeA, const ebs_LibId* libIdArrA, uint32 sizeA ): branch type number '%i' is out of range [0, %i]", branchTypeA, 14 );
	branchTableG[ branchTypeA ].init( int32( sizeA ), libIdArrA );
}

void ebs_registerKernelBranch()
{
	ebs_InitLock lockL;
	// Repeated calls are normal, since registering any kernel library comes through here; without
	// the flag the second one would throw in ebs_BranchId::init().
	if( kernelBranchDoneG ) return;
	kernelBranchDoneG = true;
	ebs_registerBranch( 0, kernelLibTableG, 32 );
}

void vbs_registerVisionBranch()
{
	ebs_InitLock lockL;
	if( visionBranchDoneG ) return;
	visionBranchDoneG = true;
	ebs_registerBranch( 1, visionLibTableG, 51 );
}

void ebs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA )
{
	ebs_InitLock lockL;
	ebs_registerLibIn( kernelLibTableG, 32, 0, libTypeA, classIdArrA, sizeA, createFPtrA );
}

void vbs_registerLib( ebs_LibType libTypeA, ebs_ClassId* classIdArrA, int32 sizeA, ebs_CreateFPtr createFPtrA )
{
	ebs_InitLock lockL;
	ebs_registerLibIn( visionLibTableG, 51, 1, libTypeA, classIdArrA, sizeA, createFPtrA );
}

ebs_Object* ebs_createFromTable( uint32 classIdA, const char* signatureA, bool signedNumberA,
                                 const ebs_ClassId* tableA, int32 sizeA, const ebs_ClassCreator* creatorsA )
{
	// The full number is compared, so a number from another library does not match by its class
	// part. The null function ends the list, not the number 0.
	for( const ebs_ClassCreator* cL = creatorsA; cL != nullptr && cL->createE != nullptr; cL++ )
		if( cL->idE == classIdA ) return cL->createE();
	// Without a creator the class part selects the message: inside the table the class is known
	// but cannot be created, beyond the table it is reported as not registered.
	uint32 indexL = classIdA & 0xFFF;
	if( indexL >= uint32( sizeA ) )
	{
		if( signedNumberA )
			throw ert_Error( "%s: cannot create class of type number '%i' class is not registred", signatureA, int32( classIdA ) );
		throw ert_Error( "%s: cannot create class of type number '%u' class is not registred", signatureA, classIdA );
	}
	throw ert_Error( "%s: creation of class '%s' is disabled or not implemented", signatureA, tableA[ indexL ].nameE );
}

// Holds the mutex for the lifetime of the object, so it is released on exceptions too. One thread
// may nest several of these.
ebs_InitLock::ebs_InitLock()
{
	ebs_initMutex().lock();
}

ebs_InitLock::~ebs_InitLock()
{
	ebs_initMutex().unlock();
}
