#ifndef EBS_ARRAYS_H
#define EBS_ARRAYS_H

#include "ebs_Object.h"
#include "ebs_String.h"
#include "ebs_ValueTypes.h"
#include "ert_TmplArr.h"

class ebs_IntArr;

/** Reads an element count and checks it against what the stream can still deliver
 *  (at least minBytesA per element); a negative or impossible count is a parse error. */
int32 ebs_readCount( esm_InStream& inA, int32 minBytesA, const char* signatureA );

/** A serialisable array of values: "size = n ( a, b, ... )" in text, the count and the
 *  elements in binary. */
template< class Type > class ebs_TmplValueArr : public ert_TmplArr< Type >, public ebs_Object
{
	typedef ert_TmplArr< Type > ArrT;

public:
	ebs_TmplValueArr() {}
	ebs_TmplValueArr( const ebs_TmplValueArr& arrA ) : ert_RefCounter(), ArrT( arrA ), ebs_Object() {}
	using ArrT::size;
	using ArrT::data;
	using ArrT::operator[];

	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	void clear() override { ArrT::clear(); }

	void fill( const Type& valueA )
	{
		for( int32 iL = 0; iL < ArrT::sizeE; iL++ ) ArrT::dataE[ iL ] = valueA;
	}

	void append( const Type& valueA )
	{
		if( !ArrT::exactFitE && ArrT::sizeE == ArrT::allocatedSizeE )
		{
			Type copyL = valueA; // the value may lie in this array
			int32 sizeL = ArrT::sizeE;
			ArrT::size( sizeL == 0 ? 1 : 2 * sizeL, true );
			ArrT::sizeE = sizeL;
			ArrT::dataE[ ArrT::sizeE++ ] = copyL;
			return;
		}
		Type copyL = valueA;
		ArrT::size( ArrT::sizeE + 1, true );
		ArrT::dataE[ ArrT::sizeE - 1 ] = copyL;
	}

	void appendArr( const ArrT& arrA )
	{
		ArrT copyL( arrA );
		for( int32 iL = 0; iL < copyL.size(); iL++ ) append( copyL[ iL ] );
	}

protected:
	/** whether the text form without "size =" is accepted */
	virtual bool listFormAccepted() const { return false; }
	/** "ebs_Object& <class>::operator=( const ebs_Object& objectA ) : cannot convert ..." */
	[[noreturn]] void cannotConvert( const ebs_Object& objectA ) const;
	void copyFrom( const ArrT& arrA )
	{
		if( &arrA == static_cast< const ArrT* >( this ) ) return;
		ArrT::operator=( arrA );
	}
};

#define EBS_VALUE_ARR_COMMON( NameA, TypeA ) \
	NameA() {} \
	NameA( const NameA& arrA ) : ert_RefCounter(), ebs_TmplValueArr< TypeA >( arrA ) {} \
	NameA& operator=( const NameA& arrA ) { copyFrom( arrA ); return *this; } \
	ebs_Object& operator=( const ebs_Object& objectA ) override; \
	const ebs_ClassId& classId() const override;

class ebs_BoolArr : public ebs_TmplValueArr< bool >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_BoolArr, bool )
	int32 count( bool valueA ) const;
protected:
	bool listFormAccepted() const override { return true; }
};

class ebs_ByteArr : public ebs_TmplValueArr< uint8 >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_ByteArr, uint8 )
};

class ebs_ShortArr : public ebs_TmplValueArr< int16 >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_ShortArr, int16 )
	bool isEqual( const ebs_ShortArr& arrA ) const;
	int32 sum() const;
};

class ebs_IntArr : public ebs_TmplValueArr< int32 >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_IntArr, int32 )
	explicit ebs_IntArr( const ebs_Object& objectA ) { operator=( objectA ); }
	bool operator==( const ebs_Object& objectA ) const override;
	bool isEqual( const ebs_IntArr& arrA ) const;
	void initIndices( int32 orderA );
	void range( int32 fromA, int32 toA );
	int32 count( int32 valueA ) const;
	int32 countGreater( int32 valueA ) const;
	int32 countLess( int32 valueA ) const;
	int32 index( int32 valueA ) const;
	bool contains( int32 valueA ) const { return index( valueA ) < size(); }
	void replace( int32 oldA, int32 newA );
	int32 min() const;
	int32 max() const;
	int32 minIndex() const;
	int32 maxIndex() const;
	int32 sum() const;
	ebs_IntArr indicesGreater( int32 valueA ) const;
	ebs_IntArr indicesLess( int32 valueA ) const;
	ebs_IntArr indicesGreaterEqual( int32 valueA ) const;
	ebs_IntArr& select( const ebs_IntArr& srcA, const ebs_IntArr& indexArrA );
	ebs_IntArr& subArr( const ebs_IntArr& intArrA, int32 positionA, int32 lengthA );
	ebs_IntArr intersection( const ebs_IntArr& otherA ) const;
	void sortAscend();
	ebs_IntArr& sort( const ebs_IntArr& srcA, int32 orderA );
	ebs_IntArr indexSort( const ebs_IntArr& srcA, int32 orderA );
	int32 findSorted( int32 valueA ) const;
	int32 findSorted( int32 valueA, const ebs_IntArr& orderA ) const;
protected:
	bool listFormAccepted() const override { return true; }
};

class ebs_Int64Arr : public ebs_TmplValueArr< int64 >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_Int64Arr, int64 )
	bool operator==( const ebs_Object& objectA ) const override;
	bool isEqual( const ebs_Int64Arr& arrA ) const;
	int32 findSorted( int64 valueA ) const;
};

class ebs_DoubleArr;
class ebs_ComplexArr;
class ebs_AbsPhaseArr;

class ebs_FloatArr : public ebs_TmplValueArr< float >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_FloatArr, float )
	explicit ebs_FloatArr( const ebs_Object& objectA ) { operator=( objectA ); }
	void assign( const ebs_DoubleArr& arrA );
	void assign( const ebs_ComplexArr& arrA );
	void assign( const ebs_AbsPhaseArr& arrA );
	bool isEqual( const ebs_FloatArr& arrA ) const;
	int32 countGreater( float valueA ) const;
	float sum() const;
	float mean() const;
	float min() const;
	float max() const;
	int32 maxIndex() const;
	void sortAscend();
	ebs_FloatArr& sort( const ebs_FloatArr& srcA, int32 orderA );
	ebs_IntArr indexSort( const ebs_FloatArr& srcA, int32 orderA );
	float percentile( float fractionA ) const;
	void append( float valueA ) { ebs_TmplValueArr< float >::append( valueA ); }
	void append( const ebs_FloatArr& arrA ) { appendArr( arrA ); }
protected:
	bool listFormAccepted() const override { return true; }
};

class ebs_DoubleArr : public ebs_TmplValueArr< double >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_DoubleArr, double )
	bool isEqual( const ebs_DoubleArr& arrA ) const;
	double min() const;
	double max() const;
	int32 minIndex() const;
	double sum() const;
};

class ebs_ComplexArr : public ebs_TmplValueArr< ebs_Complex >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_ComplexArr, ebs_Complex )
};

class ebs_AbsPhaseArr : public ebs_TmplValueArr< ebs_AbsPhase >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_AbsPhaseArr, ebs_AbsPhase )
};

/** Versioned array of strings: "1.00\nsize = n\n" and one quoted string per line. */
class ebs_StringArr : public ebs_TmplValueArr< ebs_String >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_StringArr, ebs_String )
	bool operator==( const ebs_Object& objectA ) const override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	int32 index( const ebs_String& strA ) const;
};

/** arrays of float arrays, elements written as complete objects */
class ebs_FloatArrArr : public ebs_TmplValueArr< ebs_FloatArr >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_FloatArrArr, ebs_FloatArr )
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

class ebs_FloatArrArrArr : public ebs_TmplValueArr< ebs_FloatArrArr >
{
public:
	EBS_VALUE_ARR_COMMON( ebs_FloatArrArrArr, ebs_FloatArrArr )
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
};

/** plain array of shared strings (no stream form) */
class ebs_StringPtrArr : public ert_TmplArr< ebs_StringPtr >
{
public:
	/** position of the last equal string, else where it would be inserted (byte order) */
	int32 findSorted( const char* strA ) const;
};

/** byte-wise order of texts; a prefix is smaller */
bool ebs_strLess( const char* aA, const char* bA );

#endif
