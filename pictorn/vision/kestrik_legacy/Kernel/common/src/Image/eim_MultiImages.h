/*
 * Declares two composite images, one holding an array of levels and the other a left and right
 * pair, plus abstract interfaces for pre-images and their creators. Both composites derive from
 * eim_Image, so callers reach geometry, arithmetic, streaming and painting through the same
 * virtual calls as for a plain image. The first keeps its levels in imagePtrArrE, while the stereo
 * image answers size queries from its left image. A creator fills a pre-image, whose has-methods
 * tell a caller which extractions it offers.
 */
#ifndef EIM_MULTIIMAGES_H
#define EIM_MULTIIMAGES_H

#include "eim_SegmLCByteImage.h"

/** A base image and its successively halved versions. */
class eim_PyramidalImage : public eim_Image
{
public:
	eim_PyramidalImage();
	eim_PyramidalImage( const eim_PyramidalImage& imageA );
	~eim_PyramidalImage() override;

	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_Image::operator=;
	/* Forwards to the virtual assignment from eim_Image. Without this overload the language would
	   generate a memberwise assignment, which would bypass that code. */
	eim_PyramidalImage& operator=( const eim_PyramidalImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	/* Declared again because the overload above hides the base version with the ebs_Object
	   parameter. */
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	int32 width() const override;
	int32 height() const override;
	bool ownData() const override;
	/* The shrink mode is stored in the level array itself, so it governs how the array is
	   allocated and has no field of its own here. */
	bool shrinkMode() const override { return imagePtrArrE.exactFit(); }
	int32 allocatedSize() const override;
	int32 size() const override;
	eim_ImageType type() const override { return 257; }
	int32 containerType() const override { return 256; }
	void size( int32 widthA, int32 heightA ) override;
	void shrinkMode( bool shrinkA ) override { imagePtrArrE.exactFit( shrinkA ); }
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	void clear() override;

	void depth( int32 depthA );
	/* The number of array entries is the depth; no separate counter has to be kept in step. */
	int32 depth() const { return imagePtrArrE.size(); }
	eim_Image& baseImage() const;
	const eim_Image& image( int32 indexA ) const;
	eim_Image& image( int32 indexA );
	/** recomputes the levels from level 0 */
	void create();

	ert_TmplArr< eim_ImagePtr > imagePtrArrE;
	ebs_ClassId baseClassIdE;

private:
	eim_Image& level( int32 indexA ) const;
	eim_Image& arithmetic( const eim_Image& imageA, int32 opA );
};

/** A left and a right image of the same kind and size. */
class eim_StereoImage : public eim_Image
{
public:
	eim_StereoImage() : imageTypeE( 1 ) {}
	/* Accepts a plain pixel type or a stereo type and stores the plain one. Both 2 and 514 are
	   stored as 2, while 512 itself is kept as it is. */
	explicit eim_StereoImage( eim_ImageType typeA ) : imageTypeE( typeA >= 513 && typeA <= 1023 ? typeA - 512 : typeA ) {}
	eim_StereoImage( const eim_StereoImage& imageA );
	~eim_StereoImage() override;

	eim_Image& operator=( const eim_Image& imageA ) override;
	using eim_Image::operator=;
	eim_StereoImage& operator=( const eim_StereoImage& imageA ) { operator=( static_cast< const eim_Image& >( imageA ) ); return *this; }
	bool operator==( const eim_Image& imageA ) const override;
	bool operator==( const ebs_Object& objectA ) const override { return eim_Image::operator==( objectA ); }
	eim_Image& operator+=( const eim_Image& imageA ) override;
	eim_Image& operator-=( const eim_Image& imageA ) override;
	eim_Image& operator*=( const eim_Image& imageA ) override;
	const ebs_ClassId& classId() const override;
	/* The geometry and allocation queries from here on ask the left image only, so they hold for
	   the pair just as long as both images have the same size. */
	int32 width() const override { return leftImage().width(); }
	int32 height() const override { return leftImage().height(); }
	bool ownData() const override { return leftImage().ownData(); }
	bool shrinkMode() const override { return leftImage().shrinkMode(); }
	int32 allocatedSize() const override { return leftImage().allocatedSize(); }
	int32 size() const override { return leftImage().size(); }
	/* Reverses the mapping of the constructor: a stored 1 reports 513, and a stored value of 512
	   or more reports plain 512. */
	eim_ImageType type() const override { return imageTypeE < 512 ? 512 + imageTypeE : 512; }
	int32 containerType() const override { return 512; }
	void size( int32 widthA, int32 heightA ) override;
	void shrinkMode( bool shrinkA ) override;
	esm_OutStream& write( esm_OutStream& outA ) const override;
	esm_InStream& read( esm_InStream& inA ) override;
	using eim_Image::paint;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA ) const override;
	void paint( const egr_Graphics& graphicsA, int32 xA, int32 yA, int32 widthA, int32 heightA ) const override;
	void clear() override;

	eim_Image& leftImage() const;
	eim_Image& rightImage() const;

	/* Mutable so that const members, such as leftImage(), may assign the pointers. They also hand
	   out non-const images, so constness of the pair does not protect its pixels. */
	mutable eim_ImagePtr leftImagePtrE;
	mutable eim_ImagePtr rightImagePtrE;
	eim_ImageType imageTypeE;
};

/** An image kept in a pre-processed form from which images are extracted on request. */
class eim_PreImage : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	/* The default copies nothing and returns the object unchanged; a derived class with state has
	   to override it. */
	virtual eim_PreImage& operator=( const eim_PreImage& ) { return *this; }
	virtual int32 width() const = 0;
	virtual int32 height() const = 0;
	/* The has-methods answer false until a derived class overrides them, so an override should
	   come together with its matching get-method. */
	virtual bool hasByteImage() const { return false; }
	virtual void getByteImage( eim_ByteImage& imageA ) const;
	virtual bool hasUVByteImage() const { return false; }
	virtual void getUVByteImage( eim_UVByteImage& imageA ) const;
	virtual void getSegmLCByteImage( eim_SegmLCByteImage& imageA ) const;
	virtual void getRGBByteImage( eim_RGBByteImage& imageA ) const;
	virtual void getImage( eim_Image& imageA ) const;
};

/** Makes pre-images from images or image files. */
class eim_PreImageCreator : public ebs_Object
{
public:
	ebs_Object& operator=( const ebs_Object& objectA ) override;
	bool operator==( const ebs_Object& objectA ) const override;
	const ebs_ClassId& classId() const override;

	virtual eim_PreImageCreator& operator=( const eim_PreImageCreator& ) { return *this; }
	virtual const ebs_ClassId& preImageClassId() const = 0;
	/* The pure overloads fill an object supplied by the caller; the overloads returning an
	   ebs_ObjectRef are not pure, so a derived class need not write them. */
	virtual void createPreImage( const eim_Image& imageA, eim_PreImage& preImageA ) const = 0;
	virtual ebs_ObjectRef createPreImage( const eim_Image& imageA ) const;
	virtual void createPreImage( const char* fileNameA, eim_PreImage& preImageA ) const = 0;
	virtual ebs_ObjectRef createPreImage( const char* fileNameA ) const;
};

#endif
