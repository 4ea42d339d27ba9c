#include "eim_MultiImages.h"

#include "eim_Init.h"
#include "ebs_Scalars.h"
#include "esm_InStream.h"
#include "esm_OutStream.h"

// ---------------------------------------------------------------------------
// pyramid

eim_PyramidalImage::eim_PyramidalImage() : baseClassIdE( eim_cid( eim_ByteImage_ID ) )
{
	imagePtrArrE.size( 1 );
	imagePtrArrE[ 0 ] = ert_handOver( new eim_ByteImage() );
	imagePtrArrE.exactFit( true );
}

eim_PyramidalImage::eim_PyramidalImage( const eim_PyramidalImage& imageA ) : eim_PyramidalImage()
{
	operator=( static_cast< const eim_Image& >( imageA ) );
}

eim_PyramidalImage::~eim_PyramidalImage()
{
}

const ebs_ClassId& eim_PyramidalImage::classId() const
{
	return eim_cid( eim_PyramidalImage_ID );
}

eim_Image& eim_PyramidalImage::level( int32 indexA ) const
{
	eim_ImagePtr& pL = const_cast< eim_ImagePtr& >( imagePtrArrE[ indexA ] );
	if( pL.isNull() ) pL.create( indexA == 0 ? baseClassIdE : level( 0 ).classId() );
	return *pL;
}

eim_Image& eim_PyramidalImage::baseImage() const
{
	return level( 0 );
}

const eim_Image& eim_PyramidalImage::image( int32 indexA ) const
{
	if( indexA < 0 || indexA >= depth() )
		throw ert_RangeError( "const eim_Image& eim_PyramidalImage::image( int32 indexA ) const: indexA = %i is out of range [ 0, %i ]", indexA, depth() - 1 );
	return level( indexA );
}

eim_Image& eim_PyramidalImage::image( int32 indexA )
{
	return const_cast< eim_Image& >( static_cast< const eim_PyramidalImage& >( *this ).image( indexA ) );
}

int32 eim_PyramidalImage::width() const { return baseImage().width(); }
int32 eim_PyramidalImage::height() const { return baseImage().height(); }
bool eim_PyramidalImage::ownData() const { return baseImage().ownData(); }
int32 eim_PyramidalImage::allocatedSize() const { return baseImage().allocatedSize(); }
int32 eim_PyramidalImage::size() const { return baseImage().size(); }

void eim_PyramidalImage::depth( int32 depthA )
{
	if( depthA == depth() ) return;
	if( depthA <= 0 ) throw ert_RangeError( "void eim_PyramidalImage::depth( int32 depthA ): depthA = %i must be higher than 0", depthA );
	imagePtrArrE.exactFit( false );
	imagePtrArrE.size( depthA );
}

void eim_PyramidalImage::size( int32 widthA, int32 heightA )
{
	int32 maskL = ( 1 << ( depth() - 1 ) ) - 1;
	if( depth() > 31 || ( widthA & maskL ) != 0 || ( heightA & maskL ) != 0 )
		throw ert_RangeError( "void eim_PyramidalImage::size( int32 widthA, int32 heightA ): cannot allocate pyramid of depth %i from width = %i and height = %i",
		                      depth(), widthA, heightA );
	for( int32 iL = 0; iL < depth(); iL++ ) level( iL ).size( widthA >> iL, heightA >> iL );
}

void eim_PyramidalImage::clear()
{
	imagePtrArrE.exactFit( false );
	imagePtrArrE.size( 1 );
	imagePtrArrE[ 0 ].create( baseClassIdE );
}

void eim_PyramidalImage::create()
{
	if( depth() == 1 ) return;
	const eim_Image& baseL = baseImage();
	for( int32 iL = 1; iL < depth(); iL++ )
	{
		eim_Image& upperL = level( iL - 1 );
		eim_Image& lowerL = level( iL );
		if( baseL.isKindOf( eim_cid( eim_ByteImage_ID ) ) )
		{
			eim_ByteImage& sL = dynamic_cast< eim_ByteImage& >( upperL );
			eim_ByteImage& dL = dynamic_cast< eim_ByteImage& >( lowerL );
			dL.size( sL.width() / 2, sL.height() / 2 );
			for( int32 yL = 0; yL < dL.height(); yL++ )
				for( int32 xL = 0; xL < dL.width(); xL++ )
					dL.pixel( xL, yL ) = uint8( ( sL.pixel( 2 * xL, 2 * yL ) + sL.pixel( 2 * xL + 1, 2 * yL ) + sL.pixel( 2 * xL, 2 * yL + 1 ) +
					                              sL.pixel( 2 * xL + 1, 2 * yL + 1 ) + 2 ) >> 2 );
		}
		else if( baseL.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) )
		{
			eim_RGBByteImage& sL = dynamic_cast< eim_RGBByteImage& >( upperL );
			eim_RGBByteImage& dL = dynamic_cast< eim_RGBByteImage& >( lowerL );
			dL.size( sL.width() / 2, sL.height() / 2 );
			for( int32 yL = 0; yL < dL.height(); yL++ )
				for( int32 xL = 0; xL < dL.width(); xL++ )
				{
					const ebs_RGBByte &aL = sL.pixel( 2 * xL, 2 * yL ), &bL = sL.pixel( 2 * xL + 1, 2 * yL );
					const ebs_RGBByte &cL = sL.pixel( 2 * xL, 2 * yL + 1 ), &d = sL.pixel( 2 * xL + 1, 2 * yL + 1 );
					ebs_RGBByte& oL = dL.pixel( xL, yL );
					oL.r = uint8( ( aL.r + bL.r + cL.r + d.r + 2 ) >> 2 );
					oL.g = uint8( ( aL.g + bL.g + cL.g + d.g + 2 ) >> 2 );
					oL.b = uint8( ( aL.b + bL.b + cL.b + d.b + 2 ) >> 2 );
				}
		}
		else if( baseL.isKindOf( eim_cid( eim_SegmLCByteImage_ID ) ) )
		{
			dynamic_cast< eim_SegmLCByteImage& >( lowerL ).downsampleBy2( dynamic_cast< eim_SegmLCByteImage& >( upperL ), UVSampleFast );
		}
		else
			throw ert_Error( "void eim_PyramidalImage::create() : instance of baseImageL '%s' is not handled", baseL.classId().nameE );
	}
}

eim_Image& eim_PyramidalImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	const eim_Image* srcL = &imageA;
	if( imageA.containerType() == 256 )
	{
		const eim_PyramidalImage& pL = dynamic_cast< const eim_PyramidalImage& >( imageA );
		depth( pL.depth() );
		srcL = &pL.baseImage();
	}
	if( baseClassIdE != srcL->classId() )
	{
		baseClassIdE = srcL->classId();
		for( int32 iL = 0; iL < depth(); iL++ ) imagePtrArrE[ iL ].create( baseClassIdE );
	}
	if( width() != srcL->width() || height() != srcL->height() ) size( srcL->width(), srcL->height() );
	baseImage() = *srcL;
	create();
	return *this;
}

eim_Image& eim_PyramidalImage::arithmetic( const eim_Image& imageA, int32 opA )
{
	static const char* const sigsL[ 3 ] =
	{
		"eim_Image& eim_PyramidalImage::operator+=( const eim_Image& imageA )",
		"eim_Image& eim_PyramidalImage::operator-=( const eim_Image& imageA )",
		"eim_Image& eim_PyramidalImage::operator*=( const eim_Image& imageA )",
	};
	const eim_Image* srcL = &imageA;
	if( imageA.containerType() == 256 )
	{
		if( imageA.width() != width() || imageA.height() != height() ) throw ert_RangeError( "%s: images differ in size", sigsL[ opA ] );
		srcL = &dynamic_cast< const eim_PyramidalImage& >( imageA ).baseImage();
	}
	eim_Image& baseL = baseImage();
	if( opA == 0 ) baseL += *srcL;
	else if( opA == 1 ) baseL -= *srcL;
	else baseL *= *srcL;
	create();
	return *this;
}

eim_Image& eim_PyramidalImage::operator+=( const eim_Image& imageA ) { return arithmetic( imageA, 0 ); }
eim_Image& eim_PyramidalImage::operator-=( const eim_Image& imageA ) { return arithmetic( imageA, 1 ); }
eim_Image& eim_PyramidalImage::operator*=( const eim_Image& imageA ) { return arithmetic( imageA, 2 ); }

bool eim_PyramidalImage::operator==( const eim_Image& imageA ) const
{
	if( imageA.type() != type() ) return false;
	throw ert_NotImplementedError( "bool eim_PyramidalImage::operator==( const eim_PyramidalImage& /* pyramidalImageA */ ) const: not impleneted" );
}

void eim_PyramidalImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	baseImage().paint( graphicsA, xA, yA );
}

void eim_PyramidalImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	baseImage().paint( graphicsA, xA, yA, widthA, heightA );
}

esm_OutStream& eim_PyramidalImage::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() ) throw ert_NotImplementedError( "write(esm_OutStream& outA) not yet implemented" );
	throw ert_NotImplementedError( "write( esm_OutStream& outA ) not yet implemented" );
}

esm_InStream& eim_PyramidalImage::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	if( inA.isText() ) throw ert_NotImplementedError( "read(esm_InStream& inA) not yet implemented" );
	throw ert_NotImplementedError( "read( esm_InStream& inA ) not yet implemented" );
}

// ---------------------------------------------------------------------------
// stereo image

eim_StereoImage::eim_StereoImage( const eim_StereoImage& imageA ) : ert_RefCounter(), eim_Image(), imageTypeE( imageA.imageTypeE )
{
	operator=( static_cast< const eim_Image& >( imageA ) );
}

eim_StereoImage::~eim_StereoImage()
{
}

const ebs_ClassId& eim_StereoImage::classId() const
{
	return eim_cid( eim_StereoImage_ID );
}

eim_Image& eim_StereoImage::leftImage() const
{
	if( leftImagePtrE.isNull() ) leftImagePtrE.create( imageTypeE );
	return *leftImagePtrE;
}

eim_Image& eim_StereoImage::rightImage() const
{
	if( rightImagePtrE.isNull() ) rightImagePtrE.create( imageTypeE );
	return *rightImagePtrE;
}

void eim_StereoImage::size( int32 widthA, int32 heightA )
{
	leftImage().size( widthA, heightA );
	rightImage().size( widthA, heightA );
}

void eim_StereoImage::shrinkMode( bool shrinkA )
{
	leftImage().shrinkMode( shrinkA );
	rightImage().shrinkMode( shrinkA );
}

void eim_StereoImage::clear()
{
	leftImagePtrE.release();
	rightImagePtrE.release();
}

eim_Image& eim_StereoImage::operator=( const eim_Image& imageA )
{
	if( &imageA == this ) return *this;
	if( imageA.containerType() != 512 )
		throw ert_Error( "operator=( const eim_Image& ) cannot copy image of type '%s'into StereoImage", eim_imageTypeName( imageA.type() ).cStr() );
	const eim_StereoImage& sL = dynamic_cast< const eim_StereoImage& >( imageA );
	leftImage() = sL.leftImage();
	rightImage() = sL.rightImage();
	return *this;
}

eim_Image& eim_StereoImage::operator+=( const eim_Image& imageA )
{
	const eim_StereoImage* sL = imageA.containerType() == 512 ? &dynamic_cast< const eim_StereoImage& >( imageA ) : nullptr;
	leftImage() += sL != nullptr ? sL->leftImage() : imageA;
	rightImage() += sL != nullptr ? sL->rightImage() : imageA;
	return *this;
}

eim_Image& eim_StereoImage::operator-=( const eim_Image& imageA )
{
	const eim_StereoImage* sL = imageA.containerType() == 512 ? &dynamic_cast< const eim_StereoImage& >( imageA ) : nullptr;
	leftImage() -= sL != nullptr ? sL->leftImage() : imageA;
	rightImage() -= sL != nullptr ? sL->rightImage() : imageA;
	return *this;
}

eim_Image& eim_StereoImage::operator*=( const eim_Image& imageA )
{
	const eim_StereoImage* sL = imageA.containerType() == 512 ? &dynamic_cast< const eim_StereoImage& >( imageA ) : nullptr;
	leftImage() *= sL != nullptr ? sL->leftImage() : imageA;
	rightImage() *= sL != nullptr ? sL->rightImage() : imageA;
	return *this;
}

bool eim_StereoImage::operator==( const eim_Image& imageA ) const
{
	if( imageA.type() != type() ) return false;
	throw ert_NotImplementedError( "bool eim_StereoImage::operator==( const eim_StereoImage& /* stereoImageA */ ) const: not impleneted" );
}

void eim_StereoImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const
{
	leftImage().paint( graphicsA, xA, yA );
	rightImage().paint( graphicsA, xA + leftImage().width() + 4, yA );
}

void eim_StereoImage::paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const
{
	int32 halfL = widthA / 2 - 2;
	leftImage().paint( graphicsA, xA, yA, halfL, heightA );
	rightImage().paint( graphicsA, xA + halfL + 4, yA, halfL, heightA );
}

esm_OutStream& eim_StereoImage::write( esm_OutStream& outA ) const
{
	ebs_Object::write( outA );
	ebs_Version( 100 ).write( outA );
	if( outA.isText() ) outA.write( "\n" );
	leftImage().write( outA );
	rightImage().write( outA );
	return outA;
}

esm_InStream& eim_StereoImage::read( esm_InStream& inA )
{
	ebs_Object::read( inA );
	ebs_Version versionL;
	versionL.read( inA );
	ebs_Version( 100 ).checkNewer( versionL, classId() );
	leftImagePtrE.load( inA );
	rightImagePtrE.load( inA );
	if( leftImagePtrE->type() != rightImagePtrE->type() || leftImagePtrE->width() != rightImagePtrE->width() ||
	    leftImagePtrE->height() != rightImagePtrE->height() )
		throw ert_Error( "esm_InStream& eim_StereoImage::read( esm_InStream& inA ): left and right image have different settings " );
	imageTypeE = leftImagePtrE->type();
	return inA;
}

// ---------------------------------------------------------------------------
// pre-images and their creators

const ebs_ClassId& eim_PreImage::classId() const
{
	return eim_cid( eim_PreImage_ID );
}

ebs_Object& eim_PreImage::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( eim_cid( eim_PreImage_ID ) ) )
		throw ert_Error( "ebs_Object& eim_PreImage::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, "eim_PreImage" );
	return operator=( static_cast< const eim_PreImage& >( objectA ) );
}

bool eim_PreImage::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( eim_cid( eim_PreImage_ID ) );
}

void eim_PreImage::getByteImage( eim_ByteImage& ) const
{
	throw ert_Error( "%s:\nFunction is not available in %s", "void eim_PreImage::getByteImage( eim_ByteImage& imageA ) const", classId().nameE );
}

void eim_PreImage::getUVByteImage( eim_UVByteImage& ) const
{
	throw ert_Error( "%s:\nFunction is not available in %s", "void eim_PreImage::getUVByteImage( eim_UVByteImage& imageA ) const", classId().nameE );
}

void eim_PreImage::getSegmLCByteImage( eim_SegmLCByteImage& imageA ) const
{
	if( !hasByteImage() )
		throw ert_Error( "%s:\npre image has no byte image", "void eim_PreImage::getSegmLCByteImage( eim_SegmLCByteImage& imageA ) const" );
	if( hasUVByteImage() )
	{
		ebs_ObjectRef yRefL( eim_cid( eim_ByteImage_ID ) );
		ebs_ObjectRef uvRefL( eim_cid( eim_UVByteImage_ID ) );
		imageA.imagePtr( ebs_ObjectPtr( yRefL.ptr() ), ebs_ObjectPtr( uvRefL.ptr() ) );
		getByteImage( imageA.yImage() );
		getUVByteImage( imageA.uvImage() );
		return;
	}
	eim_ByteImage greyL;
	getByteImage( greyL );
	imageA = greyL;
}

void eim_PreImage::getRGBByteImage( eim_RGBByteImage& imageA ) const
{
	if( !hasByteImage() )
		throw ert_Error( "%s:\npre image has no byte image", "virtual void eim_PreImage::getRGBByteImage( eim_RGBByteImage& imageA ) const" );
	if( hasUVByteImage() )
	{
		eim_SegmLCByteImage segmL;
		getSegmLCByteImage( segmL );
		imageA = segmL;
		return;
	}
	eim_ByteImage greyL;
	getByteImage( greyL );
	imageA = greyL;
}

void eim_PreImage::getImage( eim_Image& imageA ) const
{
	if( imageA.isKindOf( eim_cid( eim_ByteImage_ID ) ) ) getByteImage( dynamic_cast< eim_ByteImage& >( imageA ) );
	else if( imageA.isKindOf( eim_cid( eim_SegmLCByteImage_ID ) ) ) getSegmLCByteImage( dynamic_cast< eim_SegmLCByteImage& >( imageA ) );
	else if( imageA.isKindOf( eim_cid( eim_UVByteImage_ID ) ) ) getUVByteImage( dynamic_cast< eim_UVByteImage& >( imageA ) );
	else if( imageA.isKindOf( eim_cid( eim_RGBByteImage_ID ) ) ) getRGBByteImage( dynamic_cast< eim_RGBByteImage& >( imageA ) );
	else throw ert_Error( "%s:\ncannot convert to image %s", "void eim_PreImage::getImage( eim_Image& imageA ) const", imageA.classId().nameE );
}

const ebs_ClassId& eim_PreImageCreator::classId() const
{
	return eim_cid( eim_PreImageCreator_ID );
}

ebs_Object& eim_PreImageCreator::operator=( const ebs_Object& objectA )
{
	if( !objectA.isKindOf( eim_cid( eim_PreImageCreator_ID ) ) )
		throw ert_Error( "ebs_Object& eim_PreImageCreator::operator=( const ebs_Object& objectA ) : cannot convert class '%s&' into '%s&'",
		                 objectA.classId().nameE, "eim_PreImageCreator" );
	return operator=( static_cast< const eim_PreImageCreator& >( objectA ) );
}

bool eim_PreImageCreator::operator==( const ebs_Object& objectA ) const
{
	return objectA.isKindOf( eim_cid( eim_PreImageCreator_ID ) );
}

ebs_ObjectRef eim_PreImageCreator::createPreImage( const eim_Image& imageA ) const
{
	ebs_ObjectRef refL( preImageClassId() );
	createPreImage( imageA, dynamic_cast< eim_PreImage& >( *refL.ptr() ) );
	return refL;
}

ebs_ObjectRef eim_PreImageCreator::createPreImage( const char* fileNameA ) const
{
	ebs_ObjectRef refL( preImageClassId() );
	createPreImage( fileNameA, dynamic_cast< eim_PreImage& >( *refL.ptr() ) );
	return refL;
}
