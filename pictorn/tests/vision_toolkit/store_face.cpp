// Stores the astronaut photo's face as a compressed pre-cue: store_face PHOTO OUT_DIR writes the
// pre-cue's binary form (astronaut_face.precue), prints its size in bytes, reads it back and
// writes the decoded face (astronaut_face_decoded.png).
#include <cstdio>
#include <fstream>
#include <string>

#include "astronaut_face.h"
#include "eim_Init.h"
#include "ert_Error.h"
#include "esm_MemStream.h"
#include "photo.h"
#include "vpt_Init.h"

// Loads a grey photo, turns its face region into a pre-cue, serialises that into a memory stream
// and decodes it again to show what survives storage. The libraries are initialised before the
// first image or cue is made. One stream, binL, feeds both the .precue file and the reading back.
// The exit code is 2 for a wrong argument count and 1 for a photo of another size, an unwritable
// PNG or a library error.
int main( int argcA, char** argvA )
{
	if( argcA != 3 )
	{
		std::fprintf( stderr, "usage: %s PHOTO OUT_DIR\n", argvA[ 0 ] );
		return 2;
	}
	const detect_photo::Grey greyL = detect_photo::loadGrey( argvA[ 1 ] );
	// faceGraph() takes no argument, so its node positions are fixed and fit this one picture;
	// other dimensions stop here.
	if( greyL.cols != 512 || greyL.rows != 512 )
	{
		std::fprintf( stderr, "%s: not the 512 x 512 astronaut photo\n", argvA[ 1 ] );
		return 1;
	}
	const std::string outL = argvA[ 2 ];
	try
	{
		eim_init();
		vpt_init();
		eim_ByteImage imageL( greyL.cols, greyL.rows, true );
		for( int32 iL = 0; iL < imageL.size(); iL++ ) imageL.data()[ iL ] = greyL.data[ size_t( iL ) ];
		vpt_JpvPreCue cueL;
		astronaut_face::preCueCreator().createPreCue( imageL, astronaut_face::faceGraph(), 1, cueL );
		esm_OutMemStream binL( esm_IO_BINARY );
		cueL.write( binL );
		const std::string storedL = outL + "/astronaut_face.precue";
		std::ofstream( storedL, std::ios::binary ).write( reinterpret_cast< const char* >( binL.data() ), std::streamsize( binL.tellp() ) );

		vpt_JpvPreCue backL;
		// Reads the bytes in memory, not the file written above; tellp() is the number of bytes
		// written and bounds the input.
		esm_InMemStream inL( binL.data(), binL.tellp(), esm_IO_BINARY );
		backL.read( inL );
		eim_ByteImage faceL;
		backL.getByteImage( faceL );
		detect_photo::Grey decodedL;
		decodedL.cols = faceL.width();
		decodedL.rows = faceL.height();
		decodedL.data.assign( faceL.data(), faceL.data() + faceL.size() );
		const std::string pngL = outL + "/astronaut_face_decoded.png";
		if( !detect_photo::writeGrey( pngL, decodedL ) )
		{
			std::fprintf( stderr, "cannot write %s\n", pngL.c_str() );
			return 1;
		}
		std::printf( "astronaut face stored as a pre-cue: %lld bytes (%s); decoded %d x %d face: %s\n", static_cast< long long >( binL.tellp() ),
		             storedL.c_str(), faceL.width(), faceL.height(), pngL.c_str() );
	}
	catch( const ert_Error& errorA )
	{
		std::fprintf( stderr, "%s\n", errorA.message() );
		return 1;
	}
	return 0;
}
