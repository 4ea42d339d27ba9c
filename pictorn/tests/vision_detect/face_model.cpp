// The real-face stand-in as files and at work:
//   face_model write <model>               converts OpenCV's frontal-face cascade and writes the
//                                           detector module with the licence notice beside it
//   face_model detect <model> <photo.png> [<framed.png>]
//                                           reads the module back, runs the photo through it and
//                                           prints each face (box, confidence, roll) beside the
//                                           faces OpenCV's own detector finds with the XML
//   face_model opencv <photo.png>...       prints the faces OpenCV's own detector finds on each
//                                           photo, one line each: "<file name> x y w h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "eim_ByteImage.h"
#include "epi_CommonDCR.h"
#include "ert_Error.h"
#include "esm_FStream.h"
#include "haar_convert.h"
#include "haar_xml.h"
#include "photo.h"
#include "vcf_Init.h"

namespace
{
	int usage()
	{
		std::fprintf( stderr, "usage: face_model write <model>\n       face_model detect <model> <photo.png> [<framed.png>]\n"
		                      "       face_model opencv <photo.png>...\n" );
		return 2;
	}

	int openCvFaces( int countA, char** photosA )
	{
		for( int iL = 0; iL < countA; iL++ )
		{
			const std::string pathL = photosA[ iL ];
			const detect_photo::Grey greyL = detect_photo::loadGrey( pathL );
			if( greyL.empty() )
			{
				std::fprintf( stderr, "cannot read %s\n", pathL.c_str() );
				return 1;
			}
			for( const haar_xml::Box& bL : haar_xml::detect( haar_convert::frontalFacePath(), greyL.data, greyL.cols, greyL.rows, 1.1, 3, 24 ) )
				std::printf( "%s %d %d %d %d\n", pathL.substr( pathL.find_last_of( '/' ) + 1 ).c_str(), bL.x, bL.y, bL.w, bL.h );
		}
		return 0;
	}

	int detect( const std::string& modelA, const std::string& photoA, const std::string& framedA )
	{
		detect_photo::Grey greyL = detect_photo::loadGrey( photoA );
		if( greyL.empty() )
		{
			std::fprintf( stderr, "cannot read %s\n", photoA.c_str() );
			return 1;
		}
		vde_DetectorModule moduleL;
		{
			esm_InFStream inL( ert_String( modelA.c_str() ), esm_IO_BINARY );
			if( !inL.isOpen() )
			{
				std::fprintf( stderr, "cannot read %s\n", modelA.c_str() );
				return 1;
			}
			moduleL.read( inL );
		}
		// OpenCV on the same grey picture, before any frame is drawn into it
		const std::vector< haar_xml::Box > cvL = haar_xml::detect( haar_convert::frontalFacePath(), greyL.data, greyL.cols, greyL.rows, 1.1, 3, 24 );
		eim_SegmLCByteImage imageL = detect_photo::toImage( greyL );
		epi_CommonDCR carrierL;
		imageL.yImage() >> carrierL;
		carrierL.set( epi_MAIN_UV_IMAGE, imageL.uvImage() );
		moduleL.in( carrierL );
		std::printf( "%s through the detector module (%s), strongest first:\n", photoA.c_str(), modelA.c_str() );
		int facesL = 0;
		for( epi_CommonDCR oL = moduleL.out(); oL.approved(); oL = moduleL.out() )
		{
			const ets_FloatRect boxL = oL.boundingBox();
			const ebs_FloatArr& poseL = static_cast< const ebs_FloatArr& >( oL.get( epi_POSE_INFO ) );
			// the module hands out every approved face; the list shows the strongest ten
			if( ++facesL <= 10 )
				std::printf( "  ours   (%6.1f, %6.1f) %5.1f x %5.1f  confidence %.3f  roll %g\n", boxL.vecMin.x, boxL.vecMin.y, boxL.vecMax.x - boxL.vecMin.x,
				             boxL.vecMax.y - boxL.vecMin.y, oL.confidence(), poseL[ 2 ] );
			greyL.frame( int( boxL.vecMin.x ), int( boxL.vecMin.y ), int( boxL.vecMax.x ), int( boxL.vecMax.y ), 0 );
		}
		std::printf( "  ours   %d approved\n", facesL );
		for( const haar_xml::Box& bL : cvL )
		{
			std::printf( "  OpenCV (%4d, %4d) %3d x %3d\n", bL.x, bL.y, bL.w, bL.h );
			greyL.frame( bL.x, bL.y, bL.x + bL.w - 1, bL.y + bL.h - 1, 255 );
		}
		if( !framedA.empty() && !detect_photo::writeGrey( framedA, greyL ) )
		{
			std::fprintf( stderr, "cannot write %s\n", framedA.c_str() );
			return 1;
		}
		return 0;
	}
}

int main( int argcA, char** argvA )
{
	if( argcA < 3 ) return usage();
	const std::string modeL = argvA[ 1 ];
	try
	{
		vcf_init();
		if( modeL == "write" && argcA == 3 )
		{
			haar_convert::writeStandIn( haar_convert::frontalFacePath(), argvA[ 2 ] );
			std::printf( "wrote %s and %s\n", argvA[ 2 ], haar_convert::noticePath( argvA[ 2 ] ).c_str() );
			return 0;
		}
		if( modeL == "opencv" ) return openCvFaces( argcA - 2, argvA + 2 );
		if( modeL == "detect" && ( argcA == 4 || argcA == 5 ) ) return detect( argvA[ 2 ], argvA[ 3 ], argcA == 5 ? argvA[ 4 ] : "" );
	}
	catch( const ert_Error& eA )
	{
		std::fprintf( stderr, "%s\n", eA.message() );
		return 1;
	}
	catch( const std::exception& eA )
	{
		std::fprintf( stderr, "%s\n", eA.what() );
		return 1;
	}
	return usage();
}
