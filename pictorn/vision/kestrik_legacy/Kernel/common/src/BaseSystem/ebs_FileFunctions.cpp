#include "ebs_FileFunctions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool ebs_isAbsolutePath( const ebs_String& pathA )
{
	return ert_isAbsolutePath( pathA.cStr() );
}

bool ebs_fileAccess( const char* nameA, int32 modeA )
{
	ebs_String nameL( nameA );
	nameL.normalizeSlashes();
	return access( nameL.cStr(), modeA ) == 0;
}

ebs_String ebs_findFile( const char* nameA, const char* envVarA, int32 accessModeA, bool* foundA )
{
	if( foundA != nullptr ) *foundA = false;
	ebs_String nameL( nameA );
	if( ebs_isAbsolutePath( nameL ) ) return nameL;
	const char* valueL = envVarA == nullptr ? nullptr : getenv( envVarA );
	if( valueL == nullptr ) return nameL;
	ebs_String pathsL( valueL );
	pathsL.normalizeSlashes();
	nameL.normalizeSlashes();
	const char* pL = pathsL.cStr();
	int32 iL = 0;
	int32 lenL = pathsL.length();
	while( iL < lenL )
	{
		while( iL < lenL && ( pL[ iL ] == ' ' || pL[ iL ] == ';' ) ) iL++;
		int32 startL = iL;
		while( iL < lenL && pL[ iL ] != ' ' && pL[ iL ] != ';' ) iL++;
		if( iL == startL ) break;
		ebs_String candidateL( pathsL.substring( startL, iL - startL ) );
		if( candidateL.cStr()[ candidateL.length() - 1 ] != '/' ) candidateL += "/";
		candidateL += nameL;
		if( ebs_fileAccess( candidateL.cStr(), accessModeA ) )
		{
			if( foundA != nullptr ) *foundA = true;
			return candidateL;
		}
	}
	return nameL;
}

ert_String ebs_fileExtension( const ert_String& nameA )
{
	const char* dotL = strrchr( nameA.cStr(), '.' );
	return ert_String( dotL == nullptr ? "" : dotL + 1 );
}

void ebs_toLower( ert_String& strA )
{
	char* pL = strA.buffer();
	for( int32 iL = 0; iL < strA.length(); iL++ ) pL[ iL ] = char( tolower( uint8( pL[ iL ] ) ) );
}

const char* ebs_classNameForExtension( const char* extA )
{
	struct RowL { const char* extE; const char* classE; };
	static const RowL tableL[] =
	{
		{ "bmp", "eim_RGBByteImage" }, { "dcx", "eim_RGBByteImage" }, { "dib", "eim_RGBByteImage" },
		{ "eps", "eim_RGBByteImage" }, { "gif", "eim_RGBByteImage" }, { "ico", "eim_RGBByteImage" },
		{ "iff", "eim_RGBByteImage" }, { "jpeg", "eim_RGBByteImage" }, { "jpg", "eim_RGBByteImage" },
		{ "lst", "ebs_ObjectFList" }, { "pbm", "eim_RGBByteImage" }, { "pcx", "eim_RGBByteImage" },
		{ "pct", "eim_RGBByteImage" }, { "pgm", "eim_ByteImage" }, { "pict", "eim_RGBByteImage" },
		{ "png", "eim_RGBByteImage" }, { "pnm", "eim_RGBByteImage" }, { "ppm", "eim_RGBByteImage" },
		{ "tga", "eim_RGBByteImage" }, { "tif", "eim_RGBByteImage" }, { "tiff", "eim_RGBByteImage" },
		{ "wmf", "eim_RGBByteImage" }, { "xbm", "eim_RGBByteImage" }, { "xpm", "eim_RGBByteImage" },
		{ "zzz", "ebs_NoClass" }
	};
	ert_String extL( extA == nullptr ? "" : extA );
	ebs_toLower( extL );
	for( const RowL& rowL : tableL )
		if( extL == rowL.extE ) return rowL.classE;
	return "ebs_NoClass";
}
