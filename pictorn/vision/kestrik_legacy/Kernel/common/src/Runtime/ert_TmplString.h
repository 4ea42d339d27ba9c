#ifndef ERT_TMPLSTRING_H
#define ERT_TMPLSTRING_H

#include <cstdarg>
#include "ert_TmplArr.h"
#include "ert_RefCounter.h"

/** Zero-terminated growable text. The buffer always holds at least length + 1 characters. */
template< class T > class ert_TmplString : private ert_TmplArr< T >, public virtual ert_RefCounter
{
	typedef ert_TmplArr< T > ArrT;

public:
	ert_TmplString() : lengthE( 0 ) { setText( nullptr, 0 ); }
	ert_TmplString( const T* textA ) : lengthE( 0 ) { operator=( textA ); }
	ert_TmplString( const ert_TmplString& strA ) : ert_RefCounter(), ArrT(), lengthE( 0 ) { operator=( strA ); }
	explicit ert_TmplString( T charA ) : lengthE( 0 ) { T bufL[ 2 ] = { charA, 0 }; setText( bufL, 1 ); }
	virtual ~ert_TmplString() {}

	ert_TmplString& operator=( const T* textA )
	{
		setText( textA, textA == nullptr ? 0 : textLength( textA ) );
		return *this;
	}

	ert_TmplString& operator=( const ert_TmplString& strA )
	{
		if( &strA == this ) return *this;
		setText( strA.cStr(), strA.lengthE );
		return *this;
	}

	int32 length() const { return lengthE; }
	const T* cStr() const { return ArrT::dataE; }
	operator const T*() const { return ArrT::dataE; }
	T* buffer() { return ArrT::dataE; }

	/** number of characters the buffer holds (the array size) */
	int32 bufferSize() const { return ArrT::size(); }

	void clear()
	{
		ArrT::clear();
		ArrT::size( 1 );
		ArrT::dataE[ 0 ] = 0;
		lengthE = 0;
	}

	void expand( int32 addA )
	{
		if( ArrT::size() > lengthE + addA ) return;
		ert_TmplString tmpL;
		tmpL.setText( cStr(), lengthE );
		int32 newL = lengthE + addA + 1;
		if( newL < 32 ) newL = 32;
		if( newL < 2 * ArrT::size() ) newL = 2 * ArrT::size();
		ArrT::size( newL );
		for( int32 iL = 0; iL <= lengthE; iL++ ) ArrT::dataE[ iL ] = tmpL.cStr()[ iL ];
	}

	ert_TmplString& operator+=( const ert_TmplString& strA ) { return append( strA.cStr(), strA.lengthE ); }
	ert_TmplString& operator+=( const T* textA )
	{
		if( textA == nullptr ) return *this;
		return append( textA, textLength( textA ) );
	}
	ert_TmplString& operator+=( T charA ) { T bufL[ 2 ] = { charA, 0 }; return append( bufL, 1 ); }

	ert_TmplString operator+( T charA ) const
	{
		ert_TmplString resultL;
		resultL.ArrT::size( lengthE + 2 );
		for( int32 iL = 0; iL < lengthE; iL++ ) resultL.ArrT::dataE[ iL ] = ArrT::dataE[ iL ];
		resultL.ArrT::dataE[ lengthE ] = charA;
		resultL.ArrT::dataE[ lengthE + 1 ] = 0;
		resultL.lengthE = lengthE + 1;
		return resultL;
	}

	void erase( int32 positionA, int32 countA )
	{
		if( positionA > lengthE || positionA < 0 ) return;
		if( positionA + countA < lengthE )
		{
			for( int32 iL = positionA; iL + countA <= lengthE; iL++ ) ArrT::dataE[ iL ] = ArrT::dataE[ iL + countA ];
			lengthE -= countA;
		}
		else
		{
			lengthE = positionA;
			ArrT::dataE[ lengthE ] = 0;
		}
	}

	bool find( const T* subA, int32& positionA ) const
	{
		if( subA == nullptr || subA[ 0 ] == 0 ) return positionA <= lengthE;
		for( int32 startL = positionA < 0 ? 0 : positionA; startL < lengthE; startL++ )
		{
			int32 kL = 0;
			while( subA[ kL ] != 0 && startL + kL < lengthE && ArrT::dataE[ startL + kL ] == subA[ kL ] ) kL++;
			if( subA[ kL ] == 0 )
			{
				positionA = startL;
				return true;
			}
		}
		return false;
	}

	ert_TmplString& insert( int32 positionA, const T* subCStringA );

	[[gnu::format( printf, 2, 3 )]] ert_TmplString& format( const char* formatA, ... );
	ert_TmplString& vformat( const char* formatA, va_list argsA );

	void normalizeSlashes()
	{
		for( int32 iL = 0; iL < lengthE; iL++ )
			if( ArrT::dataE[ iL ] == '\\' ) ArrT::dataE[ iL ] = '/';
	}

	void normalizePath();

	bool operator==( const T* textA ) const
	{
		if( textA == nullptr ) return lengthE == 0;
		int32 iL = 0;
		for( ; iL < lengthE; iL++ )
		{
			if( textA[ iL ] != ArrT::dataE[ iL ] ) return false;
			// the text ends at a zero this string holds before its end
			if( textA[ iL ] == 0 ) return false;
		}
		return textA[ iL ] == 0;
	}
	bool operator!=( const T* textA ) const { return !operator==( textA ); }
	bool operator==( const ert_TmplString& strA ) const { return operator==( strA.cStr() ); }

	/** the characters [positionA, positionA + countA) as a new string */
	ert_TmplString substring( int32 positionA, int32 countA ) const
	{
		ert_TmplString resultL;
		if( positionA < 0 ) positionA = 0;
		if( positionA > lengthE ) positionA = lengthE;
		if( countA > lengthE - positionA ) countA = lengthE - positionA;
		if( countA < 0 ) countA = 0;
		resultL.setText( cStr() + positionA, countA );
		return resultL;
	}

private:
	static int32 textLength( const T* textA )
	{
		int32 nL = 0;
		while( textA[ nL ] != 0 ) nL++;
		return nL;
	}

	/** sets the text to the first lenA characters of textA (which may lie in this buffer) */
	void setText( const T* textA, int32 lenA )
	{
		const T* ownL = ArrT::dataE;
		if( textA != nullptr && ownL != nullptr && textA >= ownL && textA < ownL + ArrT::allocatedSize() )
		{
			ert_TmplArr< T > copyL;
			copyL.size( lenA + 1 );
			for( int32 iL = 0; iL < lenA; iL++ ) copyL[ iL ] = textA[ iL ];
			copyL[ lenA ] = 0;
			setText( copyL.data(), lenA );
			return;
		}
		ArrT::size( lenA + 1 );
		for( int32 iL = 0; iL < lenA; iL++ ) ArrT::dataE[ iL ] = textA[ iL ];
		ArrT::dataE[ lenA ] = 0;
		lengthE = lenA;
	}

	ert_TmplString& append( const T* textA, int32 lenA )
	{
		if( lenA <= 0 ) return *this;
		if( ArrT::dataE != nullptr && textA >= ArrT::dataE && textA < ArrT::dataE + ArrT::allocatedSize() )
		{
			ert_TmplString copyL;
			copyL.setText( textA, lenA );
			return append( copyL.cStr(), lenA );
		}
		expand( lenA );
		for( int32 iL = 0; iL < lenA; iL++ ) ArrT::dataE[ lengthE + iL ] = textA[ iL ];
		lengthE += lenA;
		ArrT::dataE[ lengthE ] = 0;
		return *this;
	}

	int32 lengthE;
};

typedef ert_TmplString< char > ert_String;

template<> ert_TmplString< char >& ert_TmplString< char >::insert( int32 positionA, const char* subCStringA );
template<> ert_TmplString< char >& ert_TmplString< char >::vformat( const char* formatA, va_list argsA );
template<> [[gnu::format( printf, 2, 3 )]] ert_TmplString< char >& ert_TmplString< char >::format( const char* formatA, ... );
template<> void ert_TmplString< char >::normalizePath();

/** true when both zero-terminated texts are equal */
bool ebs_strEqual( const char* str1A, const char* str2A );

/** a path starting with '/' or with a drive letter, ':' and '/' */
bool ert_isAbsolutePath( const char* pathA );

/** the current working directory (empty, with a warning, when it cannot be determined) */
ert_String esm_currentDir();
ert_String& esm_currentDir( ert_String& dirA );

#endif
