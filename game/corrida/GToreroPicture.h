#pragma once
// The player's composed picture on the torero's body texture. The picture
// goes into the texture's own first map, so that it shows however the
// texture reaches the renderer: uploaded at its first bind (the load step
// runs before the torero was ever drawn) or sent again when drawn already.
class GImage;
class j4Texture;

// Writes the picture at (0, 0), clipped to the texture, and marks the
// texture for sending again. False (with a debugger line) for a texture
// without a 32-bit first map or a picture of other than 3 or 4 bytes per
// pixel.
bool PutToreroPicture(j4Texture& texture, const GImage& picture);
