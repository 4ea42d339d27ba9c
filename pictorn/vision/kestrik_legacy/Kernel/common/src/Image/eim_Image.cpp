#include "eim_Image.h"

#include "egr_Bitmap.h"
#include "eim_Init.h"
#include "eim_MultiImages.h"
#include "esm_InStream.h"

const ebs_ClassId& eim_cid( uint32 idA )
{
	return eim_classIdArrG[ idA & 0xFFF ];
}

namespace
{
	struct TypeName { eim_ImageType codeE; const char* nameE; };
	const TypeName typeNamesG[] =
	{
		{ 1, "ByteImage" }, { 2, "FloatImage" }, { 3, "ComplexImage" }, { 4, "AbsPhaseImage" }, { 5, "JetImage" },
		{ 6, "RGBByteImage" }, { 7, "RGBFloatImage" }, { 8, "UVByteImage" }, { 9, "SegmLCByteImage" }, { 10, "IntImage" },
		{ 11, "ShortImage" }, { 256, "PyramidalImage" }, { 257, "PyramidalByteImage" }, { 512, "StereoImage" },
		{ 513, "StereoByteImage" }, { 518, "StereoRGBByteImage" }, { 520, "StereoUVByteImage" },
		{ 521, "StereoSeqmLCByteImage" }, { 769, "StereoPyramidalByteImage" }, { 1024, "ImageSequence" },
		{ 1025, "ByteImageSequence" }, { 1026, "FloatImageSequence" }, { 1030, "RGBByteImageSequence" },
		{ 1033, "SegmLCByteImageSequence" }, { 1035, "ShortImageSequence" }, { 1537, "StereoByteImageSequence" },
		{ 1542, "StereoRGBByteImageSequence" }, { 1545, "StereoSegmLCByteImageSequence" },
	};
}

ebs_String& operator<<( ebs_String& stringA, eim_ImageType imageTypeA )
{
	for( const TypeName& tL : typeNamesG )
		if( tL.codeE == imageTypeA )
		{
			stringA = tL.nameE;
			return stringA;
		}
	throw ert_Error( "ebs_String& operator<<( ebs_String& stringA, eim_ImageType imageTypeA ): undefined image type" );
}

ebs_String eim_imageTypeName( eim_ImageType imageTypeA )
{
	ebs_String sL;
	sL << imageTypeA;
	return sL;
}

// ---------------------------------------------------------------------------

const ebs_ClassId& eim_Image::classId() const
{
	return eim_cid( eim_Image_ID );
}

ebs_Object& eim_Image::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( eim_cid( eim_Image_ID ) ) )
		throw ert_Error( "ebs_Object& eim_Image::operator=( const ebs_Object& objectA ): cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, "eim_Image" );
	return operator=( static_cast< const eim_Image& >( objectA ) );
}

bool eim_Image::operator==( const ebs_Object& objectA ) const
{
	if( !ebs_Object::operator==( objectA ) ) return false;
	return operator==( static_cast< const eim_Image& >( objectA ) );
}

eim_Image& eim_Image::operator=( const eim_Image& )
{
	return *this;
}

bool eim_Image::operator==( const eim_Image& imageA ) const
{
	return type() == imageA.type();
}

eim_Image& eim_Image::operator+=( const eim_Image& )
{
	throw ert_NotImplementedError( "operator+=( const eim_Image& ) not implemented for '%s'", className() );
}

eim_Image& eim_Image::operator-=( const eim_Image& )
{
	throw ert_NotImplementedError( "operator-=( const eim_Image& ) not implemented for '%s'", className() );
}

eim_Image& eim_Image::operator*=( const eim_Image& )
{
	throw ert_NotImplementedError( "operator*=( const eim_Image& ) not implemented for '%s'", className() );
}

void eim_Image::paint( const egr_Graphics&, int32, int32 ) const
{
	throw ert_NotImplementedError( "eim_Image::paint( const egr_Graphics& graphicsA, int32, int32 ) not implemented for '%s'", className() );
}

void eim_Image::paint( const egr_Graphics&, int32, int32, int32, int32 ) const
{
	throw ert_NotImplementedError( "eim_Image::paint( const egr_Graphics& graphicsA, int32, int32,int32, int32 ) not implemented for '%s'", className() );
}

egr_Bitmap& eim_Image::convertTo( egr_Bitmap& ) const
{
	throw ert_NotImplementedError( "egr_Bitmap& eim_Image::convertTo( egr_Bitmap& bitmapA ) const: not implemented for '%s'", className() );
}

ets_IntRect eim_Image::rescale( const eim_Image&, int32, int32 )
{
	throw ert_Error( "rescale( const eim_Image&, int32, int32 ) not implementd for '%s'", className() );
}

ets_IntRect eim_Image::rescale( const eim_Image&, const ets_IntRect&, int32, int32 )
{
	throw ert_Error( "rescale( const eim_Image&, const ets_IntRect&, int32, int32 ) not implementd for '%s'", className() );
}

void eim_Image::copy( const eim_Image&, const ets_IntRect& )
{
	throw ert_NotImplementedError( "copy( const eim_Image&, const ets_IntRect& ) not implemented for '%s'", className() );
}

void eim_Image::copy( int32, int32, const eim_Image& )
{
	throw ert_NotImplementedError( "copy( int32, int32, const eim_Image& ) not implemented for '%s'", className() );
}

void eim_Image::copy( const ets_Int2DVec&, const eim_Image& )
{
	throw ert_NotImplementedError( "copy( const ets_Int2DVec&, const eim_Image& ) not implemented for '%s'", className() );
}

void eim_Image::copy( int32, int32, const eim_Image&, const ets_IntRect& )
{
	throw ert_NotImplementedError( "copy( int32, int32, const eim_Image&, const ets_IntRect& ) not implemented for '%s'", className() );
}

void eim_Image::copy( const ets_Int2DVec&, const eim_Image&, const ets_IntRect& )
{
	throw ert_NotImplementedError( "copy( const ets_Int2DVec&, const eim_Image&, const ets_IntRect& ) not implemented for '%s'", className() );
}

void eim_Image::rotate( const eim_Image&, float, int32, int32 )
{
	throw ert_NotImplementedError( "rotate( const eim_Image&, float, int32, int32 ) not implemented for '%s'", className() );
}

void eim_Image::rotate( const eim_Image&, float, const ets_Int2DVec& )
{
	throw ert_NotImplementedError( "rotate( const eim_Image&, float, const ets_Int2DVec& ) not implemented for '%s'", className() );
}

void eim_Image::warp( const eim_Image&, const ets_Float2DAlt&, int32, int32 )
{
	throw ert_NotImplementedError( "eim_Image::warp( const eim_Image&, const ets_Float2Alt&, int32, int32 ) not implemented for %s", className() );
}

void eim_Image::mirrorX()
{
	throw ert_NotImplementedError( "mirrorX() not implemented for '%s'", className() );
}

void eim_Image::mirrorY()
{
	throw ert_NotImplementedError( "mirrorY() not implemented for '%s'", className() );
}

// ---------------------------------------------------------------------------

eim_ImagePtr& eim_ImagePtr::create( const ebs_ClassId& classIdA )
{
	if( !classIdA.isDerivedFrom( eim_Image_ID ) )
		throw ert_Error( "eim_ImagePtr::create( const ebs_ClassId& classIdA ): request to create a class '%s' that is not derived from eim_Image",
		                 classIdA.nameE == nullptr ? "" : classIdA.nameE );
	ebs_Object* oL = classIdA.create();
	eim_Image* iL = dynamic_cast< eim_Image* >( oL );
	if( iL == nullptr )
	{
		delete oL;
		throw ert_Error( "eim_ImagePtr::create( const ebs_ClassId& classIdA ): request to create a class '%s' that is not derived from eim_Image",
		                 classIdA.nameE );
	}
	assign( ert_handOver( iL ) );
	return *this;
}

eim_ImagePtr& eim_ImagePtr::create( eim_ImageType typeA )
{
	uint32 idL = 0;
	switch( typeA )
	{
		case 1: idL = eim_ByteImage_ID; break;
		case 2: idL = eim_FloatImage_ID; break;
		case 3: idL = eim_ComplexImage_ID; break;
		case 4: idL = eim_AbsPhaseImage_ID; break;
		case 10: idL = eim_IntImage_ID; break;
		case 11: idL = eim_ShortImage_ID; break;
		case 6: idL = eim_RGBByteImage_ID; break;
		case 9: idL = eim_SegmLCByteImage_ID; break;
		case 256: case 257:
			// pyramids have no stream form, so the factory does not offer them; they are made here
			assign( ert_handOver( new eim_PyramidalImage() ) );
			return *this;
		case 512: case 513: case 518: case 520: case 521: case 769:
			assign( ert_handOver( new eim_StereoImage( typeA ) ) );
			return *this;
		default:
		{
			ebs_String nameL = eim_imageTypeName( typeA );
			throw ert_Error( "eim_ImagePtr& eim_ImagePtr::create( eim_ImageType typeA ): unhandled type '%s'", nameL.cStr() );
		}
	}
	return create( ebs_classId( idL ) );
}

esm_InStream& eim_ImagePtr::load( esm_InStream& inA )
{
	ebs_ClassId cidL = ebs_ClassId::detect( inA );
	if( cidL.idE == 0 || !cidL.isDerivedFrom( eim_Image_ID ) )
		throw ert_Error( "esm_InStream& eim_ImagePtr::load( esm_InStream& inA ): unsupported file format" );
	ebs_ObjectRef refL;
	refL.read( inA );
	ebs_ObjectPtr ptrL( refL.ptr() );
	operator=( ptrL );
	return inA;
}

eim_ImagePtr& eim_ImagePtr::operator=( const ebs_ObjectPtr& objectPtrA )
{
	if( objectPtrA.isNull() )
	{
		release();
		return *this;
	}
	eim_Image* iL = nullptr;
	if( objectPtrA->isKindOf( eim_cid( eim_Image_ID ) ) ) iL = dynamic_cast< eim_Image* >( objectPtrA.ptr() );
	if( iL == nullptr )
		throw ert_Error( "eim_ImagePtr& eim_ImagePtr::operator=( const ebs_ObjectPtr& objectPtrA ): pointer references wrong object '%s'",
		                 objectPtrA->classId().nameE );
	assign( iL );
	return *this;
}

// ---------------------------------------------------------------------------

const ebs_ClassId& eim_ImageTrafo::classId() const
{
	return eim_cid( eim_ImageTrafo_ID );
}

ebs_Object& eim_ImageTrafo::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( eim_cid( eim_ImageTrafo_ID ) ) )
		throw ert_Error( "ebs_Object& eim_ImageTrafo::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const eim_ImageTrafo& >( objectA ) );
}

bool eim_ImageTrafo::supports( const ebs_ClassId&, const ebs_ClassId& ) const
{
	return false;
}

ebs_ObjectRef eim_ImageTrafo::process( const eim_Image& inImageA ) const
{
	ebs_ObjectRef refL( inImageA.classId() );
	process( inImageA, static_cast< eim_Image& >( refL.object( eim_cid( eim_Image_ID ) ) ) );
	return refL;
}

const ebs_ClassId& eim_ImageVecMap::classId() const
{
	return eim_cid( eim_ImageVecMap_ID );
}

ebs_Object& eim_ImageVecMap::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( eim_cid( eim_ImageVecMap_ID ) ) )
		throw ert_Error( "ebs_Object& eim_ImageVecMap::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, classId().nameE );
	return operator=( static_cast< const eim_ImageVecMap& >( objectA ) );
}

bool eim_ImageVecMap::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( eim_cid( eim_ImageVecMap_ID ) );
}

ets_FloatVec eim_ImageVecMap::operator*( const eim_Image& imageA ) const
{
	ets_FloatVec vL;
	map( imageA, vL );
	return vL;
}

ets_FloatVec eim_ImageVecMap::map( const eim_Image& imageA ) const
{
	return operator*( imageA );
}
